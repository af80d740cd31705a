// What a plant's overview screen shows of one station, and the JSON the station publishes it
// and its live values in. The member names of the JSON are a contract with the plant's
// consumers; the README lists them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "JournalEntry.h"

namespace windrel::plant {

struct StationState {
  std::string coil;       // the recipe name of the coil being wound; empty: none
  bool winding = false;   // a coil runs (RUN COIL sent and not ended)
  std::int32_t row = 0;   // its current row, as polled
  bool manual = false;    // mode: "manual" or "auto"
  std::string cycle;      // "idle", "running", "held"
  std::string driveLink;  // the drive link's state in the status line's words ("connected")
  bool driveLinkOk = true;
  std::int64_t coilCount = 0;
  std::int64_t totalCount = 0;
  // The recipe name of the coil RUN COIL armed, from then until the coil ends, started or not;
  // empty: none. Not published: a put for it is refused, as for the coil being wound.
  std::string coilArmed;
  bool operator==(const StationState&) const = default;
};

// {"station","time","coil","winding","row","mode","cycle","drive_link","drive_link_ok",
//  "coil_count","total_count"}; "coil" is null when no coil is being wound.
std::string StateJson(const StationState& state, std::string_view station, journal::Time now);

// {"station","time","spindle_speed","spindle_position","layer","traverse_position",
//  "traverse_speed","current_row"}; a value the poll failed to read is null, never a zero.
std::string LiveJson(const journal::Sample& sample, std::string_view station);

}  // namespace windrel::plant
