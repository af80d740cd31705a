// The station's topics, and the recipe name a put topic carries.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "PlantTopics.h"

namespace windrel::plant {
namespace {

TEST(PlantTopics, TopicsOfAStation) {
  const PlantTopics topics("w7");
  EXPECT_EQ(topics.status, "windrel/w7/status");
  EXPECT_EQ(topics.state, "windrel/w7/state");
  EXPECT_EQ(topics.live, "windrel/w7/live");
  EXPECT_EQ(topics.coil, "windrel/w7/coil");
  EXPECT_EQ(topics.event, "windrel/w7/event");
  EXPECT_EQ(topics.recipePut, "windrel/w7/recipe/put/+");
  EXPECT_EQ(topics.recipeResult, "windrel/w7/recipe/result");
}

TEST(PlantTopics, RecipeNameComesFromThisStationsPutTopicsOnly) {
  const PlantTopics topics("w7");
  const struct {
    const char* topic;
    std::optional<std::string> name;
  } cases[] = {
      {"windrel/w7/recipe/put/Solenoid", "Solenoid"},
      {"windrel/w7/recipe/put/Coil 12.b", "Coil 12.b"},
      {"windrel/w7/recipe/put/", ""},
      {"windrel/w7/recipe/put/a/b", std::nullopt},
      {"windrel/w8/recipe/put/Solenoid", std::nullopt},
      {"windrel/w77/recipe/put/Solenoid", std::nullopt},
      {"windrel/w7/recipe/result", std::nullopt},
      {"windrel/w7/recipe/putSolenoid", std::nullopt},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.topic);
    EXPECT_EQ(topics.RecipeName(each.topic), each.name);
  }
}

}  // namespace
}  // namespace windrel::plant
