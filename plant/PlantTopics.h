// The station's topics on the plant broker, all under windrel/S/ where S is the station id, so
// that many stations share one broker and a plant subscribes to windrel/+/state for all of
// them at once.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "Status.h"

namespace windrel::plant {

// A topic level is at most this long here, so that a mistyped id is caught rather than padded
// into every topic the plant has to read.
inline constexpr std::size_t MAX_STATION_ID_BYTES = 64;

// Refuses an id that cannot be one topic level: empty, longer than MAX_STATION_ID_BYTES, or
// holding "/", the wildcards "+" and "#", or a control character. The reason names the setting
// PlantStationId, where the administrator fixes it.
Status CheckStationId(std::string_view id);

// The id a station has when PlantStationId is not set: its host name, with every character an
// id may not hold replaced by "-" and cut to MAX_STATION_ID_BYTES; "windrel" when the host has
// no name.
std::string DefaultStationId();
// The same from a given host name, for tests.
std::string StationIdFromHostName(std::string_view hostName);

struct PlantTopics {
  explicit PlantTopics(std::string_view stationId);

  std::string status;        // online / offline, retained
  std::string state;         // the overview, retained JSON
  std::string live;          // the live values of each poll
  std::string coil;          // coil records
  std::string event;         // journal events
  std::string recipePut;     // the filter recipes from the plant arrive on
  std::string recipeResult;  // the answers to them

  // The recipe name a put topic carries ("windrel/S/recipe/put/NAME" gives NAME, possibly
  // empty); none when `topic` is not one of this station's put topics.
  std::optional<std::string> RecipeName(std::string_view topic) const;

 private:
  std::string putPrefix_;
};

}  // namespace windrel::plant
