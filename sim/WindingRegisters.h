// The drive parameters the winding program works on: where the station's register
// associations put each control, the 20 registers of the row queue, and the fixed jog bits
// and coil-complete flag.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "Associations.h"
#include "ParameterId.h"
#include "Status.h"

namespace windrel::sim {

inline constexpr int QUEUE_SLOTS = 4;
inline constexpr int ROW_FIELDS = 5;

// Jog bits in the order traverse forward, traverse reverse, spindle forward, spindle reverse.
inline constexpr std::array<const char*, 4> JOG_BIT_TEXTS = {"01.23", "01.24", "01.25", "01.26"};
inline constexpr const char* COIL_COMPLETE_TEXT = "71.65";

struct WindingRegisters {
  // Controls 1..5: spindle speed, spindle position, layer, traverse position, traverse speed.
  std::array<ParameterId, 5> live{};
  ParameterId cycleStart{};                // control 6
  ParameterId cycleStop{};                 // control 7
  ParameterId cycleResume{};               // control 8
  ParameterId mode{};                      // control 11
  ParameterId homePosition{};              // control 13
  ParameterId rowCount{};                  // control 16-A
  ParameterId dataReady{};                 // control 17
  ParameterId home{};                      // control 18
  std::optional<ParameterId> traverseMin;  // not needed to wind, so optional
  std::optional<ParameterId> traverseMax;
  ParameterId pulse{};
  ParameterId error{};
  ParameterId currentRow{};  // control 16-D
  // Slot s, field f at queue[5 * s + f]: the 20 parameters from 16-B on.
  std::array<ParameterId, QUEUE_SLOTS * ROW_FIELDS> queue{};
  std::array<ParameterId, 4> jog{};
  ParameterId coilComplete{};
};

// Resolves the 28 association fields the way the station walks them: the queue runs from 16-B
// by the station's successor rule (16-C is not consulted, as the station does not consult it).
Status ResolveWindingRegisters(const std::array<std::string, ASSOCIATION_COUNT>& addresses,
                               WindingRegisters& out);

// The associations as the station stores them: "CONTROL_DATA" under the settings key. The
// store is only read; a missing file, key or value is a failure with its reason.
Status ReadStoredAddresses(const std::string& registryPath,
                           std::array<std::string, ASSOCIATION_COUNT>& addresses);
// The associations of a settings export file.
Status ReadExportedAddresses(const std::string& exportPath,
                             std::array<std::string, ASSOCIATION_COUNT>& addresses);

}  // namespace windrel::sim
