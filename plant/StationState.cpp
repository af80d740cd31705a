#include "StationState.h"

#include <nlohmann/json.hpp>
#include <optional>

#include "JournalFormat.h"

namespace windrel::plant {

namespace {

using nlohmann::json;

template <typename Value>
json OrNull(const std::optional<Value>& value) {
  return value ? json(*value) : json(nullptr);
}

}  // namespace

std::string StateJson(const StationState& state, std::string_view station, journal::Time now) {
  const json message = {
      {"station", station},
      {"time", journal::IsoTimeUtc(now)},
      {"coil", state.coil.empty() ? json(nullptr) : json(state.coil)},
      {"winding", state.winding},
      {"row", state.row},
      {"mode", state.manual ? "manual" : "auto"},
      {"cycle", state.cycle},
      {"drive_link", state.driveLink},
      {"drive_link_ok", state.driveLinkOk},
      {"coil_count", state.coilCount},
      {"total_count", state.totalCount},
  };
  // Names and texts typed on the station may hold bytes that are not UTF-8; they are replaced
  // rather than thrown on, so a bad coil name never silences the station.
  return message.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::string LiveJson(const journal::Sample& sample, std::string_view station) {
  const json message = {
      {"station", station},
      {"time", journal::IsoTimeUtc(sample.time)},
      {"spindle_speed", OrNull(sample.spindleSpeed)},
      {"spindle_position", OrNull(sample.spindlePosition)},
      {"layer", OrNull(sample.layer)},
      {"traverse_position", OrNull(sample.traversePosition)},
      {"traverse_speed", OrNull(sample.traverseSpeed)},
      {"current_row", OrNull(sample.currentRow)},
  };
  return message.dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace windrel::plant
