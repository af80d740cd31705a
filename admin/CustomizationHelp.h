// The reference text of the Control Customization dialog: what the drive program's author and
// the commissioning engineer need to know about the associations, one list line each.
#pragma once

#include <array>

namespace windrel {

inline constexpr std::size_t CUSTOMIZATION_HELP_LINE_COUNT = 95;
extern const std::array<const char*, CUSTOMIZATION_HELP_LINE_COUNT> CUSTOMIZATION_HELP_LINES;

}  // namespace windrel
