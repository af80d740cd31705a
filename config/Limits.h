// Limits that the settings, the associations and the recipe share, each written once.
#pragma once

#include <cstdint>

namespace windrel {

// Room in each of the recipe's two tables (tensions, one per coil, and rows); also the most
// coils an administrator may set and the most rows the grid may hold.
inline constexpr std::int32_t RECIPE_CAPACITY = 50000;

// The longest talk delay of the drive link, in milliseconds.
inline constexpr std::int32_t TALK_DELAY_MAX = 2000;

}  // namespace windrel
