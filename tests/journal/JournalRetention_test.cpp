// Retention: coils and events older than JournalDays go, with their marks and the recipes no
// coil refers to any more; what is newer stays, and a coil's number is never given again.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "JournalFixture.h"
#include "JournalRetention.h"
#include "Sha256.h"

namespace windrel::journal::testing {
namespace {

constexpr double DAY = 24 * 60 * 60;

using RetentionTest = JournalTest;

TEST_F(RetentionTest, OldCoilsEventsAndUnreferencedRecipesGoNewerStay) {
  {
    auto writer = Writer();
    writer->Post(RunCoil("Old", 0, "old rows"));
    writer->Post(CoilMark{At(1), CoilMarkKind::CycleStart});
    writer->Post(Event{At(50), EventKind::Link, "no reply", 1});
    writer->Post(CoilEnded{At(100), Outcome::Completed});
    writer->Post(RunCoil("Shared", 200, "shared rows"));
    writer->Post(CoilEnded{At(300), Outcome::Completed});
    writer->Post(Event{At(400), EventKind::Settings, "Settings saved"});
    // Started before the cutoff, ended after it: kept.
    writer->Post(RunCoil("Long", 69 * DAY, "long rows"));
    writer->Post(CoilEnded{At(71 * DAY), Outcome::Completed});
    writer->Post(RunCoil("Shared again", 790 * DAY, "shared rows"));
    writer->Post(CoilMark{At(790 * DAY + 1), CoilMarkKind::CycleStart});
    writer->Post(CoilEnded{At(790 * DAY + 100), Outcome::Completed});
    writer->Post(Event{At(796 * DAY), EventKind::Message, "Check the wire guide"});
    writer->Post(Event{At(796 * DAY + 1), EventKind::Station, STATION_CLOSED_TEXT});
  }
  nowSeconds = 800 * DAY;  // 730 days back is day 70
  {
    auto writer = Writer();
    writer->Post(RunCoil("New", 800 * DAY, "new rows"));
    writer->Flush();
  }
  JournalFile file = File();
  EXPECT_EQ(file.Query("SELECT number, recipe FROM coils ORDER BY number"),
            (Rows{{"3", "Long"}, {"4", "Shared again"}, {"5", "New"}}));
  EXPECT_EQ(file.Query("SELECT coil FROM marks"), (Rows{{"4"}}));
  std::vector<std::string> kept{Sha256Hex(Bytes("long rows")), Sha256Hex(Bytes("shared rows")),
                                Sha256Hex(Bytes("new rows"))};
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(file.Query("SELECT sha256 FROM recipes ORDER BY sha256"),
            (Rows{{kept[0]}, {kept[1]}, {kept[2]}}));
  EXPECT_EQ(file.Query("SELECT text FROM events WHERE kind <> 'station' ORDER BY id"),
            (Rows{{"Check the wire guide"}}));
  EXPECT_EQ(file.Query("SELECT text FROM events WHERE kind = 'station' ORDER BY id"),
            (Rows{{STATION_CLOSED_TEXT}, {STATION_STARTED_TEXT}}));
}

TEST_F(RetentionTest, NumbersOfPrunedCoilsAreNeverGivenAgain) {
  {
    auto writer = Writer();
    writer->Post(RunCoil("A", 0));
    writer->Post(RunCoil("B", 10));
    writer->Post(Event{At(20), EventKind::Station, STATION_CLOSED_TEXT});
  }
  nowSeconds = 800 * DAY;
  {
    auto writer = Writer();
    writer->Post(RunCoil("C", 800 * DAY));
    writer->Flush();
  }
  EXPECT_EQ(File().Query("SELECT number, recipe FROM coils"), (Rows{{"3", "C"}}));
}

TEST_F(RetentionTest, ManyOldEventsGoABatchAtATime) {
  constexpr int EVENTS = 2500;
  {
    auto writer = Writer();
    for (int i = 0; i < EVENTS; ++i) writer->Post(Event{At(i), EventKind::Command, "Stop", i});
    writer->Post(Event{At(EVENTS), EventKind::Station, STATION_CLOSED_TEXT});
  }
  JournalFile file = File();
  const std::int64_t cutoff = std::stoll(MillisAt(EVENTS));
  // The station's start at 0 s is as old as the commands.
  for (const char* left : {"1501", "501", "0"}) {
    bool more = false;
    ASSERT_EQ(sqlite3_exec(file.Db(), "BEGIN", nullptr, nullptr, nullptr), SQLITE_OK);
    ASSERT_TRUE(PruneBatch(file.Db(), cutoff, PRUNE_BATCH_ROWS, more).IsOk());
    ASSERT_EQ(sqlite3_exec(file.Db(), "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_EQ(file.Value("SELECT count(*) FROM events WHERE time < " + std::to_string(cutoff)),
              left);
    EXPECT_EQ(more, std::string(left) != "0");
  }
}

TEST_F(RetentionTest, TheWriterPrunesEveryBatchInTheBackground) {
  constexpr int EVENTS = 2500;
  {
    auto writer = Writer();
    for (int i = 0; i < EVENTS; ++i) writer->Post(Event{At(i), EventKind::Command, "Stop", i});
    writer->Post(Event{At(EVENTS), EventKind::Station, STATION_CLOSED_TEXT});
  }
  nowSeconds = 800 * DAY;
  auto writer = Writer();
  JournalFile file = File();
  std::string left;
  // Bounded, so that a writer that stops after its first batch fails here instead of hanging.
  for (int wait = 0; wait < 3000; ++wait) {
    left = file.Value("SELECT count(*) FROM events WHERE kind = 'command'");
    if (left == "0") break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(left, "0");
}

}  // namespace
}  // namespace windrel::journal::testing
