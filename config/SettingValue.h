// One setting given as text (from windrelctl), checked and turned into its stored form.
#pragma once

#include <string>
#include <string_view>

#include "RegistryStore.h"

namespace windrel {

// The nine settings other than "CONTROL_DATA", each with its own type, size and range.
// On failure the reason says what is wrong and `value` is untouched.
Status ParseSetting(std::string_view name, std::string_view text, RegValue& value);

}  // namespace windrel
