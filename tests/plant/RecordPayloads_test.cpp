// The coil and event messages as the plant's consumers read them: every member under its
// contract name, times in UTC with milliseconds, and texts that are not UTF-8 carried, not
// fatal.
#include "RecordPayloads.h"

#include <gtest/gtest.h>

#include <chrono>
#include <nlohmann/json.hpp>

namespace windrel::plant {
namespace {

using nlohmann::json;
using std::chrono::milliseconds;

// 2026-12-13T20:15:03.250Z
journal::Time At(std::int64_t extraMillis = 0) {
  return journal::Time(std::chrono::duration_cast<journal::Clock::duration>(
      milliseconds(1797192903250LL + extraMillis)));
}

constexpr const char* JOURNAL = "0f8fad5b-d9cb-469f-a165-70867728950e";

TEST(RecordPayloads, ACoilCarriesEveryFieldOfItsRecord) {
  journal::CoilRecord coil;
  coil.journal = JOURNAL;
  coil.number = 42;
  coil.recipe = "Solenoid";
  coil.recipeSha256 = "ab12";
  coil.outcome = journal::Outcome::Completed;
  coil.started = At();
  coil.ended = At(61005);
  coil.numCoils = 8;
  coil.direction = 1;
  coil.layers = 120;
  coil.home = 1.1f;
  coil.tensions = {100, 110};
  coil.rows = 6;
  coil.rowsStreamed = 7;
  coil.rowsSentAgain = 1;
  coil.rowsStale = 2;
  coil.linkFaults = 3;
  coil.driveErrors = {17, 4};
  coil.marks = {{At(1000), journal::CoilMarkKind::CycleStart},
                {At(2000), journal::CoilMarkKind::Stop}};

  const json expected = {
      {"station", "S1"},
      {"journal", JOURNAL},
      {"number", 42},
      {"recipe", "Solenoid"},
      {"recipe_sha256", "ab12"},
      {"outcome", "completed"},
      {"started", "2026-12-13T20:15:03.250Z"},
      {"ended", "2026-12-13T20:16:04.255Z"},
      {"num_coils", 8},
      {"direction", 1},
      {"layers", 120},
      {"home", 1.1},
      {"tensions", {100, 110}},
      {"rows", 6},
      {"rows_streamed", 7},
      {"rows_sent_again", 1},
      {"rows_stale", 2},
      {"link_faults", 3},
      {"drive_errors", {17, 4}},
      {"marks",
       {{{"time", "2026-12-13T20:15:04.250Z"}, {"kind", "cycle_start"}},
        {{"time", "2026-12-13T20:15:05.250Z"}, {"kind", "stop"}}}},
  };
  EXPECT_EQ(json::parse(CoilPayload("S1", coil)), expected);
}

TEST(RecordPayloads, ACoilWithoutEndOrListsHasNullAndEmptyArrays) {
  journal::CoilRecord coil;
  coil.number = 1;
  coil.started = At();
  const json message = json::parse(CoilPayload("S1", coil));
  EXPECT_TRUE(message.at("ended").is_null());
  EXPECT_EQ(message.at("tensions"), json::array());
  EXPECT_EQ(message.at("drive_errors"), json::array());
  EXPECT_EQ(message.at("marks"), json::array());
}

TEST(RecordPayloads, AnEventCarriesItsBurstAndItsCoilOrNull) {
  journal::EventRecord event;
  event.journal = JOURNAL;
  event.id = 7;
  event.time = At();
  event.lastTime = At(30000);
  event.count = 4;
  event.kind = journal::EventKind::Link;
  event.coil = 42;
  event.text = "no reply";
  event.code = 1;
  const json expected = {
      {"station", "S1"},
      {"journal", JOURNAL},
      {"id", 7},
      {"time", "2026-12-13T20:15:03.250Z"},
      {"last_time", "2026-12-13T20:15:33.250Z"},
      {"count", 4},
      {"kind", "link"},
      {"coil", 42},
      {"text", "no reply"},
      {"code", 1},
  };
  EXPECT_EQ(json::parse(EventPayload("S1", event)), expected);

  event.coil.reset();
  EXPECT_TRUE(json::parse(EventPayload("S1", event)).at("coil").is_null());
}

TEST(RecordPayloads, TextsThatAreNotUtf8AreCarriedWithReplacementCharacters) {
  journal::EventRecord event;
  event.kind = journal::EventKind::Message;
  event.text =
      "Spule \xfc"
      "ber";  // Latin-1, as an old recipe file may hold
  journal::CoilRecord coil;
  coil.recipe = "\xff";
  std::string eventPayload;
  std::string coilPayload;
  ASSERT_NO_THROW(eventPayload = EventPayload("S1", event));
  ASSERT_NO_THROW(coilPayload = CoilPayload("S1", coil));
  EXPECT_EQ(json::parse(eventPayload).at("text"),
            "Spule \xef\xbf\xbd"
            "ber");
  EXPECT_EQ(json::parse(coilPayload).at("recipe"), "\xef\xbf\xbd");
}

}  // namespace
}  // namespace windrel::plant
