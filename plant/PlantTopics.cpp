#include "PlantTopics.h"

#include <unistd.h>

#include <climits>

namespace windrel::plant {

namespace {

constexpr std::string_view SETTING = "PlantStationId";

bool IsControl(unsigned char c) {
  return c < 0x20 || c == 0x7f;
}

bool Forbidden(unsigned char c) {
  return c == '/' || c == '+' || c == '#' || IsControl(c);
}

}  // namespace

Status CheckStationId(std::string_view id) {
  const std::string setting(SETTING);
  if (id.empty()) return Status::Failure(setting + " is empty; it names this station's topics");
  if (id.size() > MAX_STATION_ID_BYTES) {
    return Status::Failure(setting + " is " + std::to_string(id.size()) + " bytes long; at most " +
                           std::to_string(MAX_STATION_ID_BYTES) + " are allowed");
  }
  for (const char c : id) {
    const auto byte = static_cast<unsigned char>(c);
    if (!Forbidden(byte)) continue;
    const std::string shown =
        IsControl(byte) ? "a control character" : std::string("\"") + c + "\"";
    return Status::Failure(setting + " holds " + shown +
                           ", which a topic level may not; use letters, digits, \"-\" or \"_\"");
  }
  return Status::Ok();
}

std::string StationIdFromHostName(std::string_view hostName) {
  std::string id;
  for (const char c : hostName) {
    if (id.size() == MAX_STATION_ID_BYTES) break;
    id += Forbidden(static_cast<unsigned char>(c)) ? '-' : c;
  }
  return id.empty() ? std::string("windrel") : id;
}

std::string DefaultStationId() {
  char name[HOST_NAME_MAX + 1] = {};
  if (gethostname(name, sizeof name - 1) != 0) return StationIdFromHostName("");
  return StationIdFromHostName(name);
}

PlantTopics::PlantTopics(std::string_view stationId) {
  const std::string base = "windrel/" + std::string(stationId) + "/";
  status = base + "status";
  state = base + "state";
  live = base + "live";
  coil = base + "coil";
  event = base + "event";
  putPrefix_ = base + "recipe/put/";
  recipePut = putPrefix_ + "+";
  recipeResult = base + "recipe/result";
}

std::optional<std::string> PlantTopics::RecipeName(std::string_view topic) const {
  if (!topic.starts_with(putPrefix_)) return std::nullopt;
  const std::string_view name = topic.substr(putPrefix_.size());
  // The filter's "+" matches one level only; a deeper topic is not a put.
  if (name.find('/') != std::string_view::npos) return std::nullopt;
  return std::string(name);
}

}  // namespace windrel::plant
