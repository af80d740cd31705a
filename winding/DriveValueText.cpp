#include "DriveValueText.h"

#include <cmath>
#include <limits>

namespace windrel {

std::int32_t TruncateToInt32(double value) {
  if (std::isnan(value)) return 0;
  constexpr double INT32_TOP = std::numeric_limits<std::int32_t>::max();
  constexpr double INT32_BOTTOM = std::numeric_limits<std::int32_t>::min();
  if (value >= INT32_TOP) return std::numeric_limits<std::int32_t>::max();
  if (value <= INT32_BOTTOM) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(value);
}

namespace {

// Built by insertion rather than "+" + text: GCC 12 warns falsely (-Wrestrict) on the latter in
// optimised builds.
std::string WithPlus(std::string digits) {
  digits.insert(digits.begin(), '+');
  return digits;
}

}  // namespace

std::string SignedText(std::int32_t value) {
  return value >= 0 ? WithPlus(std::to_string(value)) : std::to_string(value);
}

std::string ScaledText(float field, float scale) {
  const std::int32_t whole =
      TruncateToInt32(static_cast<double>(field) * static_cast<double>(scale));
  // The drive program reads "+0" and "0" alike; the plus sign belongs to fields that are not
  // negative.
  return field >= 0.0f ? WithPlus(std::to_string(whole)) : std::to_string(whole);
}

}  // namespace windrel
