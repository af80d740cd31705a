#include "StatusTexts.h"

#include <charconv>
#include <ctime>

namespace windrel {

std::string ThreeDecimals(double value) {
  char text[64];
  const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 3);
  return std::string(text, result.ptr);
}

std::string CoilStartText(std::uint32_t operatingTime) {
  const std::time_t time = static_cast<std::time_t>(operatingTime);
  std::tm local{};
  if (localtime_r(&time, &local) == nullptr) return {};
  char clock[32];
  const std::size_t length = std::strftime(clock, sizeof clock, "%I : %M : %S", &local);
  // AM and PM by hand: %p follows the locale and is empty in many of them.
  return std::string(clock, length) + (local.tm_hour < 12 ? " AM" : " PM");
}

StatusTexts RefreshStatusTexts(const StatusLiveValues& live, const History& history,
                               std::int32_t numberOfLayers, float homePosition) {
  StatusTexts texts;
  texts.SpindleSpeed = ThreeDecimals(live.SpindleSpeed);
  texts.SpindlePosition = ThreeDecimals(live.SpindlePosition);
  texts.CoilCount = std::to_string(history.CoilCount);
  texts.Layer = ThreeDecimals(live.Layer);
  texts.TraversePosition = ThreeDecimals(live.TraversePosition);
  texts.TraverseSpeed = ThreeDecimals(live.TraverseSpeed);
  texts.TotalCoilCount = std::to_string(history.TotalCoilCount);
  texts.LastCoilStarted = CoilStartText(history.OperatingTime);
  texts.NumberOfLayers = std::to_string(numberOfLayers);
  texts.HomePosition = ThreeDecimals(homePosition);
  return texts;
}

}  // namespace windrel
