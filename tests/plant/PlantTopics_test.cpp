// The station's topics and the id they are made of.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "PlantTopics.h"

namespace windrel::plant {
namespace {

struct IdCase {
  const char* label;
  std::string id;
  const char* reasonPart;  // nullptr: accepted
};

TEST(PlantTopics, StationIdIsOneTopicLevelOfAtMost64Bytes) {
  const IdCase cases[] = {
      {"plain", "line3-winder_07", nullptr},
      {"UTF-8 letters", "Wickler-\xc3\x9f", nullptr},
      {"64 bytes", std::string(64, 'w'), nullptr},
      {"65 bytes", std::string(65, 'w'), "65 bytes"},
      {"empty", "", "empty"},
      {"a level separator", "line3/w7", "\"/\""},
      {"a one-level wildcard", "w+", "\"+\""},
      {"a many-level wildcard", "w#", "\"#\""},
      {"a tab", "w\t7", "control character"},
      {"a delete", "w\x7f", "control character"},
      {"a zero byte", std::string("w\0", 2), "control character"},
  };
  for (const IdCase& each : cases) {
    SCOPED_TRACE(each.label);
    const Status checked = CheckStationId(each.id);
    if (each.reasonPart == nullptr) {
      EXPECT_TRUE(checked) << checked.Reason();
      continue;
    }
    ASSERT_FALSE(checked);
    EXPECT_NE(checked.Reason().find("PlantStationId"), std::string::npos) << checked.Reason();
    EXPECT_NE(checked.Reason().find(each.reasonPart), std::string::npos) << checked.Reason();
  }
}

TEST(PlantTopics, DefaultIdFromTheHostNameIsAlwaysAValidId) {
  const struct {
    std::string host;
    std::string id;
  } cases[] = {
      {"winder7", "winder7"},
      {"winder7.plant.example", "winder7.plant.example"},
      {"odd/host+name#", "odd-host-name-"},
      {"", "windrel"},
      {std::string(80, 'h'), std::string(64, 'h')},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.host);
    EXPECT_EQ(StationIdFromHostName(each.host), each.id);
    EXPECT_TRUE(CheckStationId(StationIdFromHostName(each.host)));
  }
  EXPECT_TRUE(CheckStationId(DefaultStationId()));
}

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
