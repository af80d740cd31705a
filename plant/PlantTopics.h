// The station's topics on the plant broker, all under windrel/S/ where S is the station id, so
// that many stations share one broker and a plant subscribes to windrel/+/state for all of
// them at once.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace windrel::plant {

// `stationId` is one that CheckStationId (StationId.h) took.
struct PlantTopics {
  explicit PlantTopics(std::string_view stationId);

  std::string status;        // online / offline, retained
  std::string identity;      // the machine's nameplate, retained JSON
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
