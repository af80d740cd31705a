// The state and live messages as a plant's consumer parses them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "JournalFormat.h"
#include "JournalTime.h"
#include "StationState.h"

namespace windrel::plant {
namespace {

using nlohmann::json;

TEST(StationStateJson, TimesAreUtcWithMillisecondsWhateverTheZone) {
  // The station's zone must not show: a plant compares many stations' times.
  setenv("TZ", "America/St_Johns", 1);
  // tzset makes the C library take up the new TZ now, before any time is formatted.
  tzset();
  // Each stored value is milliseconds since the epoch; 1797192903005 must end in .005, so the
  // milliseconds are padded to three digits, and the last case lands on a leap day.
  const struct {
    std::int64_t stored;
    const char* text;
  } cases[] = {
      {0, "1970-01-01T00:00:00.000Z"},
      {1797192903250, "2026-12-13T20:15:03.250Z"},
      {1797192903005, "2026-12-13T20:15:03.005Z"},
      {1709251199999, "2024-02-29T23:59:59.999Z"},
  };
  for (const auto& each : cases) {
    EXPECT_EQ(journal::IsoTimeUtc(journal::FromStoredTime(each.stored)), each.text);
  }
}

TEST(StationStateJson, StateCarriesEveryFieldOfTheOverview) {
  StationState state;
  state.coil = "Solenoid";
  state.winding = true;
  state.row = 17;
  state.manual = true;
  state.cycle = "held";
  state.driveLink = "no reply since 20:15:01";
  state.driveLinkOk = false;
  state.coilCount = 3;
  // More than fits in 32 bits, so the JSON must carry the count as a 64-bit integer.
  state.totalCount = 12345678901;
  const json parsed = json::parse(StateJson(state, "w7", journal::FromStoredTime(1797192903250)));
  EXPECT_EQ(parsed, json::parse(R"({
    "station": "w7", "time": "2026-12-13T20:15:03.250Z", "coil": "Solenoid", "winding": true,
    "row": 17, "mode": "manual", "cycle": "held", "drive_link": "no reply since 20:15:01",
    "drive_link_ok": false, "coil_count": 3, "total_count": 12345678901})"));

  // With the defaults back, the coil comes out as null and a false manual as mode auto.
  state = StationState{};
  state.cycle = "idle";
  const json idle = json::parse(StateJson(state, "w7", journal::FromStoredTime(0)));
  EXPECT_TRUE(idle["coil"].is_null());
  EXPECT_EQ(idle["mode"], "auto");
  EXPECT_EQ(idle["winding"], false);
}

TEST(StationStateJson, BytesThatAreNotUtf8NeverStopTheMessage) {
  StationState state;
  state.coil = "Spule\xfc";  // typed on a keyboard in Latin-1
  const json parsed = json::parse(StateJson(state, "w7", journal::FromStoredTime(0)));
  // The byte that is not UTF-8 is replaced in the text, not dropped and not fatal to the parse.
  EXPECT_EQ(parsed["coil"], "Spule\xef\xbf\xbd");
}

// Fields left unset in the sample, here both positions, come out as null, while a negative speed
// keeps its sign.
TEST(StationStateJson, LiveValuesAreNullWhereThePollFailed) {
  journal::Sample sample;
  sample.time = journal::FromStoredTime(1797192903250);
  sample.spindleSpeed = 1200.5f;
  sample.layer = 4.0f;
  sample.traverseSpeed = -3.25f;
  sample.currentRow = 9;
  const json parsed = json::parse(LiveJson(sample, "w7"));
  EXPECT_EQ(parsed, json::parse(R"({
    "station": "w7", "time": "2026-12-13T20:15:03.250Z", "spindle_speed": 1200.5,
    "spindle_position": null, "layer": 4.0, "traverse_position": null,
    "traverse_speed": -3.25, "current_row": 9})"));
}

}  // namespace
}  // namespace windrel::plant
