// The production figures as the operator window shows them, for `history show` and the
// counters part of `settings show`.
#pragma once

#include <ostream>
#include <string_view>

#include "RegistryStore.h"
#include "Status.h"

namespace windrel::tools {

// Loads the figures from `store` and writes "Coil Count: ..", "Total Coil Count: .." and
// "Last Coil Started At:: ..", each line after `indent`. Writes nothing when they cannot be
// loaded.
Status WriteHistoryLines(RegistryStore& store, std::ostream& out, std::string_view indent = "");

}  // namespace windrel::tools
