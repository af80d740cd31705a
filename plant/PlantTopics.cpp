/*
 * Builds every topic from the one base windrel/<id>/ and recognises incoming recipe puts by the
 * same prefix the subscription filter is made from.
 */
#include "PlantTopics.h"

namespace windrel::plant {

PlantTopics::PlantTopics(std::string_view stationId) {
  const std::string base = "windrel/" + std::string(stationId) + "/";
  status = base + "status";
  identity = base + "identity";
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
  // windrel/S/recipe/put/ itself gives an empty name, which is still returned.
  const std::string_view name = topic.substr(putPrefix_.size());
  // The filter's "+" matches one level only; a deeper topic is not a put.
  if (name.find('/') != std::string_view::npos) return std::nullopt;
  return std::string(name);
}

}  // namespace windrel::plant
