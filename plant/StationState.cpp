#include "StationState.h"

#include <cstdio>
#include <ctime>
#include <nlohmann/json.hpp>
#include <optional>

namespace windrel::plant {

namespace {

using nlohmann::json;

template <typename Value>
json OrNull(const std::optional<Value>& value) {
  return value ? json(*value) : json(nullptr);
}

}  // namespace

std::string UtcIsoTime(journal::Time time) {
  const auto since_epoch = std::chrono::floor<std::chrono::milliseconds>(time.time_since_epoch());
  const auto whole = std::chrono::floor<std::chrono::seconds>(since_epoch);
  const auto millis = (since_epoch - whole).count();
  const auto seconds = static_cast<std::time_t>(whole.count());
  std::tm utc{};
  if (gmtime_r(&seconds, &utc) == nullptr) return "";
  char text[96];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900,
                utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec,
                static_cast<int>(millis));
  return text;
}

std::string StateJson(const StationState& state, std::string_view station, journal::Time now) {
  const json message = {
      {"station", station},
      {"time", UtcIsoTime(now)},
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
      {"time", UtcIsoTime(sample.time)},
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
