// Parameter addresses "mm.pp" and their successor, carrying into the next menu.
#pragma once

#include <string>
#include <string_view>

namespace windrel {

// 03.11 -> 03.12, 03.99 -> 04.00, 09.99 -> 10.00, 99.99 -> 100.00. The drive Parts walk
// control 14's list and control 16's queue with this same rule, so it must not be "improved".
std::string NextAddress(std::string_view text);

}  // namespace windrel
