#include "PlantSettingCheck.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>

#include "StationId.h"
#include "Utf8Text.h"

namespace windrel::plant {
namespace {

struct Case {
  const char* setting;
  std::string text;
  const char* refusal;  // a part of the reason, or nullptr when taken
};

// Each value as `windrelctl settings set` and the Plant Link dialog check it.
TEST(PlantSettingCheck, TakesWhatTheLinkCanUseAndSaysWhyNot) {
  const Case cases[] = {
      // The broker: empty turns the link off; a URL as ParseBrokerUrl reads it.
      {"PlantBroker", "", nullptr},
      {"PlantBroker", "mqtt://broker.plant.example", nullptr},
      {"PlantBroker", "mqtts://10.20.0.5:8883", nullptr},
      {"PlantBroker", "mqtt://[fd00::5]:1883", nullptr},
      {"PlantBroker", "http://broker:1883", "use mqtt:// or mqtts://"},
      {"PlantBroker", "broker.plant.example", "must begin with mqtt:// or mqtts://"},
      {"PlantBroker", "mqtt://broker:70000", "out of range"},
      {"PlantBroker", "mqtt://winder:hunter2@broker", "PlantUser"},
      {"PlantBroker", "mqtt://", "the host is missing"},
      // The id: empty is the host name; one topic level otherwise.
      {"PlantStationId", "", nullptr},
      {"PlantStationId", "winder-07", nullptr},
      {"PlantStationId", "Halle 3 Wickler \xc3\xa4", nullptr},
      {"PlantStationId", std::string(64, 's'), nullptr},
      {"PlantStationId", std::string(65, 's'), "65 bytes, at most 64"},
      {"PlantStationId", "hall3/winder7", "'/' would split the topic level"},
      {"PlantStationId", "winder+", "'+' (a wildcard"},
      {"PlantStationId", "#7", "'#' (a wildcard"},
      {"PlantStationId", "tab\there", "byte 0x09 (a control character) at position 4"},
      {"PlantStationId", "bad\xff", "not valid UTF-8"},
      // The user goes to the broker as an MQTT string.
      {"PlantUser", "", nullptr},
      {"PlantUser", "wickler-\xc3\xa4", nullptr},
      {"PlantUser", "\xc3", "not valid UTF-8"},
      // The CA file: a whole path, as the station's working folder is nobody's choice.
      {"PlantCaFile", "", nullptr},
      {"PlantCaFile", "/etc/ssl/certs/plant-ca.pem", nullptr},
      {"PlantCaFile", "plant-ca.pem", "beginning with '/'"},
      // The nameplate's texts go to the plant's OPC UA clients as strings.
      {"PlantManufacturer", "KRM Coil Systems", nullptr},
      {"PlantLocation", "Halle 3 \xc3\xa4", nullptr},
      {"PlantSerialNumber", "42\xff", "PlantSerialNumber: the text is not valid UTF-8"},
      {"PlantModel", "\xc3", "not valid UTF-8"},
      // Not the plant link's: nothing to add to the table's own check.
      {"MaxNumCoils", "anything", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.setting) + " \"" + c.text.substr(0, 40) + "\"");
    const Status checked = CheckPlantSetting(c.setting, c.text);
    if (!c.refusal) {
      EXPECT_TRUE(checked.IsOk()) << checked.Reason();
      continue;
    }
    ASSERT_FALSE(checked);
    EXPECT_TRUE(checked.Reason().starts_with(std::string(c.setting) + ": ")) << checked.Reason();
    EXPECT_NE(checked.Reason().find(c.refusal), std::string::npos) << checked.Reason();
  }
  // A password pasted into the URL by mistake is never repeated.
  EXPECT_EQ(
      CheckPlantSetting("PlantBroker", "mqtt://winder:hunter2@broker").Reason().find("hunter2"),
      std::string::npos);
}

TEST(StationId, EmptySettingIsTheHostName) {
  std::array<char, 256> host{};
  ASSERT_EQ(::gethostname(host.data(), host.size() - 1), 0);
  std::string id;
  ASSERT_TRUE(ResolveStationId("", id).IsOk());
  EXPECT_EQ(id, host.data());
  ASSERT_TRUE(ResolveStationId("winder-07", id).IsOk());
  EXPECT_EQ(id, "winder-07");
  const Status refused = ResolveStationId("a/b", id);
  EXPECT_FALSE(refused);
  EXPECT_EQ(id, "winder-07") << "a refused id leaves the last one";
}

TEST(Utf8Text, RefusesWhatIsNotWellFormed) {
  const std::pair<std::string, bool> cases[] = {
      {"plain", true},
      {"\xc3\xa4\xe2\x82\xac\xf0\x9f\x98\x80", true},  // 2, 3 and 4 bytes
      {"\x80", false},                                 // a continuation byte alone
      {"\xc3", false},                                 // cut short
      {"\xe2\x82", false},
      {"\xc0\xaf", false},              // overlong '/', which could hide a level separator
      {"\xe0\x80\xaf", false},          // overlong in three bytes
      {"\xed\xa0\x80", false},          // a surrogate
      {"\xf4\x90\x80\x80", false},      // above U+10FFFF
      {"\xf8\x88\x80\x80\x80", false},  // five bytes
  };
  for (const auto& [text, wellFormed] : cases) {
    EXPECT_EQ(IsUtf8(text), wellFormed) << ::testing::PrintToString(text);
  }
}

TEST(PlantSettingCheck, APasswordWithoutTlsIsWarnedOf) {
  const struct {
    const char* broker;
    bool passwordSet;
    bool warned;
  } cases[] = {
      {"mqtt://broker.plant.example", true, true},
      {"MQTT://broker:1884", true, true},
      {"mqtt://broker.plant.example", false, false},
      {"mqtts://broker.plant.example", true, false},
      {"", true, false},              // the link is off
      {"tcp://broker", true, false},  // no link at all: refused on its own
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.broker);
    const std::string warning = PlainPasswordWarning(each.broker, each.passwordSet);
    EXPECT_EQ(!warning.empty(), each.warned) << warning;
    if (each.warned) {
      EXPECT_NE(warning.find("unencrypted over mqtt://"), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace windrel::plant
