#include "SystemAdminChecks.h"

#include <cmath>

#include "CNumber.h"

namespace windrel {

std::optional<float> CheckTraverseLimit(std::string_view text) {
  if (text.empty()) return std::nullopt;
  const double number = LeadingNumber(text);
  if (!(number >= 0.0)) return std::nullopt;  // a NaN is refused too
  // An endless limit would give the slider and the drive a range nobody can use.
  const float value = ToFloat32(number);
  if (!std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<std::int32_t> CheckCoilLimit(std::string_view text) {
  if (text.empty()) return std::nullopt;
  const std::int32_t value = LeadingInteger(text);
  if (value < 0 || value > MAX_NUM_COILS_LIMIT) return std::nullopt;
  return value;
}

std::optional<std::int32_t> CheckTensionLimit(std::string_view text) {
  if (text.empty()) return std::nullopt;
  const std::int32_t value = LeadingInteger(text);
  if (value < 0) return std::nullopt;
  return value;
}

}  // namespace windrel
