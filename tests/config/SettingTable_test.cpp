/*
 * Tests the table of settings: lookup by exact, case-sensitive name, help texts, the list of
 * names, and three checks. CheckSettingField reads the leading number of a limit field the way
 * atof or atoi would and refuses empty, negative or unrepresentable input. CheckSettingValue holds
 * each numeric setting to its range, quoting the bounds in its reason. CheckSettingText limits the
 * plant link's texts by byte size and control characters, and refuses settings that are not such
 * texts. Every refusal names its setting.
 */
#include "SettingTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "StatusAssert.h"

namespace windrel {
namespace {

using testing::IsOk;

// Falls back to the first table entry when a name is not found. A typo then fails the expectation
// instead of dereferencing null.
const SettingDescription& Setting(const char* name) {
  const SettingDescription* setting = FindSetting(name);
  EXPECT_NE(setting, nullptr) << name;
  return setting ? *setting : SETTINGS[0];
}

// What "Save and Apply" accepts in the four limit fields: the leading number as atof or atoi
// reads it, not empty, at least 0.
TEST(SettingFieldCheck, LimitFieldsTakeTheirLeadingNumberIfAtLeastZero) {
  struct Case {
    const char* setting;
    const char* text;
    bool accepted;
    double value;
  };
  // "5.9" gives 5 because atoi stops at the dot, and " 7 coils" gives 7 because leading blanks are
  // skipped. "1e39" parses but exceeds the largest 32-bit float, which is about 3.4e38.
  const Case cases[] = {
      {"TraverseMinPos", "0.00", true, 0.0},
      {"TraverseMinPos", "12.50", true, 12.5},
      {"TraverseMaxPos", "12.5 inches", true, 12.5},
      {"TraverseMaxPos", "abc", true, 0.0},  // only letters: its leading number is 0
      {"TraverseMinPos", "-1", false, 0.0},
      {"TraverseMinPos", "-0.01", false, 0.0},
      {"TraverseMinPos", "", false, 0.0},
      {"TraverseMaxPos", "1e39", false, 0.0},  // no 32-bit float holds it
      {"TraverseMaxPos", "nan", false, 0.0},
      {"MaxNumCoils", "5", true, 5.0},
      {"MaxNumCoils", "5.9", true, 5.0},
      {"MaxNumCoils", " 7 coils", true, 7.0},
      {"MaxNumCoils", "x", true, 0.0},
      {"MaxNumCoils", "-1", false, 0.0},
      {"MaxNumCoils", "", false, 0.0},
      {"MaxNumCoils", "50000", true, 50000.0},
      {"MaxNumCoils", "50001", false, 0.0},  // more coils than a recipe has tensions for
      {"MaxTension", "2147483647", true, 2147483647.0},
      {"MaxTension", "-3", false, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.setting) + " \"" + c.text + "\"");
    // Starts from -99, so an accepted case that never sets value fails the comparison.
    double value = -99.0;
    const Status checked = CheckSettingField(Setting(c.setting), c.text, value);
    EXPECT_EQ(checked.IsOk(), c.accepted) << checked.Reason();
    if (c.accepted) {
      EXPECT_EQ(value, c.value);
    } else {
      // A refusal names the setting, so the user can tell which field was wrong.
      EXPECT_NE(checked.Reason().find(c.setting), std::string::npos);
    }
  }
}

TEST(SettingValueCheck, SwitchesPortAndTalkDelayHaveTheirRanges) {
  const std::pair<const char*, std::pair<double, double>> ranges[] = {
      {"ComTalkDelay", {0, 2000}},
      {"ComPortSetting", {1, 4}},
      {"DebugState", {0, 1}},
      {"MultithreadState", {0, 1}},
      {"MaxNumCoils", {0, 50000}},
      {"JournalDays", {1, 36500}},
      {"TrendDays", {1, 36500}},
      {"PlantRecipesIn", {0, 1}},
      {"PlantLiveInterval", {100, 3600000}},
      {"PlantResendSeconds", {1, 3600}},
      {"PlantRecipeMaxBytes", {1024, 8388608}},
      {"OperatorLogin", {0, 1}},
      {"OperatorIdleMinutes", {1, 1440}},
      {"PlantYear", {0, 9999}},
  };
  for (const auto& [name, range] : ranges) {
    SCOPED_TRACE(name);
    const SettingDescription& setting = Setting(name);
    EXPECT_TRUE(IsOk(CheckSettingValue(setting, range.first)));
    EXPECT_TRUE(IsOk(CheckSettingValue(setting, range.second)));
    // One past each end must fail. TraverseMinPos has only a lower bound, which is why it is
    // checked apart below.
    EXPECT_FALSE(CheckSettingValue(setting, range.first - 1));
    EXPECT_FALSE(CheckSettingValue(setting, range.second + 1));
  }
  // The reason quotes the bounds and the number given, whole numbers without decimals.
  EXPECT_EQ(CheckSettingValue(Setting("ComTalkDelay"), 2001).Reason(),
            "ComTalkDelay must be 0 to 2000, not 2001");
  EXPECT_EQ(CheckSettingValue(Setting("TraverseMinPos"), -5).Reason(),
            "TraverseMinPos must be 0 or more, not -5");
}

TEST(SettingTable, HelpSaysWhatASettingMeansAndTakes) {
  EXPECT_EQ(SettingHelp(Setting("ComTalkDelay")),
            "talk delay of the drive link in milliseconds, 0 to 2000");
  EXPECT_EQ(SettingHelp(Setting("MaxTension")), "largest allowed wire tension in PSI, 0 or more");
  EXPECT_EQ(SettingHelp(Setting("DebugState")), "1 = debug event log on, 0 = off");
  EXPECT_EQ(SettingHelp(Setting("JournalDays")),
            "days the production journal keeps coils and events, 1 to 36500");
  EXPECT_EQ(SettingHelp(Setting("SaveCoilPath")),
            "folder of the recipe files; a \"/\" is added when missing, at most 499 characters");
  // Lookup is case-sensitive, unlike registry key names.
  EXPECT_EQ(FindSetting("comtalkdelay"), nullptr);
  // With false, the list holds 26 names in this fixed order, joined by a comma and a blank.
  EXPECT_EQ(SettingNames(false),
            "TraverseMinPos, TraverseMaxPos, MaxNumCoils, MaxTension, SaveCoilPath, DebugState, "
            "MultithreadState, ComPortSetting, ComTalkDelay, JournalDays, TrendDays, PlantBroker, "
            "PlantStationId, PlantUser, PlantCaFile, PlantRecipesIn, PlantLiveInterval, "
            "PlantResendSeconds, PlantRecipeMaxBytes, OperatorLogin, OperatorIdleMinutes, "
            "PlantManufacturer, PlantSerialNumber, PlantModel, PlantYear, PlantLocation");
  EXPECT_EQ(SettingHelp(Setting("PlantStationId")),
            "the station's name in the plant's topics, without /, + or #; empty = the host name, "
            "at most 64 characters");
}

// The plant link's texts: what fits the member and holds no control character passes, empty
// included (each has a meaning when empty); what they mean is the plant link's own check.
TEST(SettingTextCheck, PlantTextsFitTheirMembersWithoutControlCharacters) {
  struct Case {
    const char* setting;
    std::string text;
    const char* refusal;  // a part of the reason, or nullptr when taken
  };
  // Sizes count bytes: 255, 64, 127 and 255 pass at the limit and fail one past it, and
  // "wickler-ä" is 10 bytes. Positions count from 1, so the newline after "line" is at position 5.
  // DEL (127) and an embedded NUL count as control characters.
  const Case cases[] = {
      {"PlantBroker", "", nullptr},
      {"PlantBroker", "mqtts://broker.plant.example:8883", nullptr},
      {"PlantBroker", std::string(255, 'b'), nullptr},
      {"PlantBroker", std::string(256, 'b'), "256 characters, at most 255 fit"},
      {"PlantStationId", std::string(64, 's'), nullptr},
      {"PlantStationId", std::string(65, 's'), "65 characters, at most 64 fit"},
      {"PlantUser", "wickler-\xc3\xa4", nullptr},  // UTF-8 passes the size check as bytes
      {"PlantUser", std::string(127, 'u'), nullptr},
      {"PlantUser", std::string(128, 'u'), "at most 127 fit"},
      {"PlantCaFile", "/etc/ssl/plant-ca.pem", nullptr},
      {"PlantCaFile", std::string(256, 'c'), "at most 255 fit"},
      {"PlantUser", "line\nbreak", "control character (byte 10) at position 5"},
      {"PlantCaFile", "/etc/ssl/ca.pem\r", "control character (byte 13)"},
      {"PlantBroker", "mqtt://a\x1b[2J", "control character (byte 27)"},
      {"PlantStationId", "del\x7f", "control character (byte 127)"},
      {"PlantBroker", std::string("mqtt://a\0b", 10), "control character (byte 0)"},
      {"SaveCoilPath", "/srv/coils/", "no text setting"},
      {"MaxNumCoils", "5", "no text setting"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.setting) + " \"" + c.text.substr(0, 40) + "\"");
    // Settings that are not plant texts, numeric or not, fail with "no text setting".
    const Status checked = CheckSettingText(Setting(c.setting), c.text);
    if (!c.refusal) {
      EXPECT_TRUE(IsOk(checked));
    } else {
      EXPECT_FALSE(checked);
      EXPECT_NE(checked.Reason().find(c.refusal), std::string::npos) << checked.Reason();
      // Reasons begin with the setting's name, so they read as whole messages.
      EXPECT_TRUE(checked.Reason().starts_with(c.setting)) << checked.Reason();
    }
  }
}

}  // namespace
}  // namespace windrel
