/*
 * Builds the status field texts from the live drive values, the history counters and the recipe's
 * layers and home position. CoilStartText turns the stored start time into a 12-hour local clock
 * text.
 */
#include "StatusTexts.h"

#include <ctime>

#include "CNumber.h"

namespace windrel {

std::string CoilStartText(std::uint32_t operatingTime) {
  const std::time_t time = static_cast<std::time_t>(operatingTime);
  std::tm local{};
  // An unconvertible time gives an empty text, which leaves the field blank.
  if (localtime_r(&time, &local) == nullptr) return {};
  char clock[32];
  const std::size_t length = std::strftime(clock, sizeof clock, "%I : %M : %S", &local);
  // AM and PM by hand: %p follows the locale and is empty in many of them.
  return std::string(clock, length) + (local.tm_hour < 12 ? " AM" : " PM");
}

StatusTexts RefreshStatusTexts(const StatusLiveValues& live, const History& history,
                               std::int32_t numberOfLayers, float homePosition) {
  StatusTexts texts;
  texts.SpindleSpeed = FixedText(live.SpindleSpeed, 3);
  texts.SpindlePosition = FixedText(live.SpindlePosition, 3);
  texts.CoilCount = std::to_string(history.CoilCount);
  texts.Layer = FixedText(live.Layer, 3);
  texts.TraversePosition = FixedText(live.TraversePosition, 3);
  texts.TraverseSpeed = FixedText(live.TraverseSpeed, 3);
  texts.TotalCoilCount = std::to_string(history.TotalCoilCount);
  texts.LastCoilStarted = CoilStartText(history.OperatingTime);
  texts.NumberOfLayers = std::to_string(numberOfLayers);
  texts.HomePosition = FixedText(homePosition, 3);
  return texts;
}

}  // namespace windrel
