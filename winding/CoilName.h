// Coil names: the operator's names for recipe files in the coil folder.
#pragma once

#include <string>
#include <string_view>

#include "Status.h"

namespace windrel {

// Refuses a `name` that cannot name a file in the coil folder. A coil name must be a plain file
// name: not empty, not "." or "..", and free of path separators and control characters (a
// physical keyboard can type what the touch keys cannot).
Status CheckCoilName(std::string_view name);

// The name as Save Coil stores it: a leading "a".."z" becomes upper case, nothing else changes.
std::string NormaliseCoilName(std::string_view name);

// Coil names compare without regard to (ASCII) letter case.
bool SameCoilName(std::string_view a, std::string_view b);
// The order of the coil drop-down: case-insensitive alphabetical, ties broken by exact bytes
// so the order is always the same.
bool CoilNameLess(std::string_view a, std::string_view b);

}  // namespace windrel
