// The checks of the System Admin dialog's four limit fields, each a plain function of the
// field's text. "Save and Apply" runs them in field order.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace windrel {

// The recipe's tension table holds one entry per coil and has room for this many; a larger
// coil limit would run past it (and fill the coil number list for minutes).
inline constexpr std::int32_t MAX_NUM_COILS_LIMIT = 50000;

// A traverse limit: a non-empty text whose leading number (none reads as 0) is at least 0 and
// is a finite number as a 32-bit float. The value as a float, or nothing when refused.
std::optional<float> CheckTraverseLimit(std::string_view text);
// The coil limit: a non-empty text whose leading integer is 0..MAX_NUM_COILS_LIMIT.
std::optional<std::int32_t> CheckCoilLimit(std::string_view text);
// The tension limit: a non-empty text whose leading integer is at least 0.
std::optional<std::int32_t> CheckTensionLimit(std::string_view text);

}  // namespace windrel
