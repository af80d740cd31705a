// The texts of the operator window's status fields, written in one go at start-up and after
// Reset. The drive polling later writes the live fields with its own formats.
#pragma once

#include <cstdint>
#include <string>

#include "ProductionHistory.h"

namespace windrel {

struct StatusLiveValues {
  float SpindleSpeed = 0;
  float SpindlePosition = 0;
  float Layer = 0;
  float TraversePosition = 0;
  float TraverseSpeed = 0;
};

// In the order the window writes them.
struct StatusTexts {
  std::string SpindleSpeed;      // edit 1006
  std::string SpindlePosition;   // edit 1014
  std::string CoilCount;         // edit 1018
  std::string Layer;             // edit 1015
  std::string TraversePosition;  // edit 1016
  std::string TraverseSpeed;     // edit 1017
  std::string TotalCoilCount;    // edit 1028
  std::string LastCoilStarted;   // edit 1036
  std::string NumberOfLayers;    // edit 1026
  std::string HomePosition;      // edit 1027
};

StatusTexts RefreshStatusTexts(const StatusLiveValues& live, const History& history,
                               std::int32_t numberOfLayers, float homePosition);

// A 32-bit time value as local time "hh : mm : ss AM" on a 12-hour clock.
std::string CoilStartText(std::uint32_t operatingTime);

}  // namespace windrel
