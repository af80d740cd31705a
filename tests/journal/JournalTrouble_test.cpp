// A journal that cannot be written: told once, retried while the entries wait in order, told
// again when it works, and nothing posted meanwhile lost.
#include <gtest/gtest.h>

#include <algorithm>

#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

#include "JournalFixture.h"

namespace windrel::journal::testing {
namespace {

using windrel::testing::WriteText;

namespace fs = std::filesystem;

class TroubleTest : public JournalTest {
 protected:
  WriterOptions Retrying() {
    WriterOptions options = Options();
    options.retryEvery = std::chrono::milliseconds(20);
    return options;
  }
};

TEST_F(TroubleTest, FullDiskIsToldOnceRetriedAndNothingIsLost) {
  std::atomic<bool> full{false};
  WriterOptions options = Retrying();
  // A file that may not grow is what a full disk looks like to SQLite.
  options.beforeWrite = [&](sqlite3* db) {
    sqlite3_exec(db, full ? "PRAGMA max_page_count=1" : "PRAGMA max_page_count=1073741823", nullptr,
                 nullptr, nullptr);
  };
  nowSeconds = 15;
  JournalWriter writer(options);
  writer.Post(RunCoil("A", 10));
  writer.Flush();

  full = true;
  constexpr int EVENTS = 300;
  const std::string padding(400, '.');
  for (int i = 0; i < EVENTS; ++i) {
    writer.Post(Event{At(20), EventKind::Message, std::to_string(i) + padding, i});
  }
  writer.Post(CoilMark{At(21), CoilMarkKind::CycleStart});
  writer.Post(CoilEnded{At(40), Outcome::Completed});
  // Each flush returns after an attempt that failed.
  for (int attempt = 0; attempt < 3; ++attempt) writer.Flush();
  {
    // The first few may have fit in the file's last page; the rest wait.
    JournalFile file = File();
    EXPECT_LT(std::stoi(file.Value("SELECT count(*) FROM events WHERE kind = 'message'")), EVENTS);
    EXPECT_EQ(file.Value("SELECT outcome FROM coils"), "running");
  }
  EXPECT_EQ(told.Count("cannot be written: database or disk is full"), 1);
  EXPECT_EQ(told.Lines().size(), 1u);

  full = false;
  // No flush: the writer tries again by itself.
  ASSERT_TRUE(told.WaitFor("written again"));
  writer.Flush();
  EXPECT_EQ(told.Lines().size(), 2u);

  JournalFile file = File();
  Rows codes = file.Query("SELECT code FROM events WHERE kind = 'message' ORDER BY id");
  ASSERT_EQ(codes.size(), static_cast<std::size_t>(EVENTS));
  for (int i = 0; i < EVENTS; ++i) ASSERT_EQ(codes[i][0], std::to_string(i));
  EXPECT_EQ(file.Query("SELECT outcome, ended FROM coils"), (Rows{{"completed", MillisAt(40)}}));
  EXPECT_EQ(file.Value("SELECT count(*) FROM marks"), "1");
  // The gap is on record, dated when it began.
  EXPECT_EQ(file.Query("SELECT time, text FROM events WHERE text LIKE '%could not be written%'"),
            (Rows{{MillisAt(15),
                   "The production journal could not be written for a while: database or disk "
                   "is full"}}));
}

TEST_F(TroubleTest, FullDiskForAHundredThousandSamplesKeepsTheQueueWithinItsCap) {
  std::atomic<bool> full{false};
  WriterOptions options = Retrying();
  options.beforeWrite = [&](sqlite3* db) {
    sqlite3_exec(db, full ? "PRAGMA max_page_count=1" : "PRAGMA max_page_count=1073741823", nullptr,
                 nullptr, nullptr);
  };
  const QueueCap cap = options.queueCap;
  JournalWriter writer(options);
  writer.Post(RunCoil("A", 10));
  writer.Flush();

  full = true;
  constexpr int SAMPLES = 100'000;
  constexpr int EVENT_EVERY = 1000;
  // Twice a second, as the polls post them, from the coil's Cycle Start on.
  const auto sampleTime = [](int i) { return 20 + i / 2.0; };
  writer.Post(CoilMark{At(19), CoilMarkKind::CycleStart});
  for (int i = 0; i < SAMPLES; ++i) {
    writer.Post(Sample{At(sampleTime(i)), static_cast<float>(i), {}, {}, {}, {}, {}});
    if (i % EVENT_EVERY == 0) {
      writer.Post(Event{At(sampleTime(i)), EventKind::Message, "check " + std::to_string(i), i});
      const QueueUse use = writer.Queue();
      ASSERT_LE(use.entries, cap.entries);
      ASSERT_LE(use.bytes, cap.bytes);
    }
  }
  writer.Post(CoilEnded{At(sampleTime(SAMPLES)), Outcome::Completed});
  writer.Flush();
  {
    const QueueUse use = writer.Queue();
    EXPECT_LE(use.peakEntries, cap.entries);
    EXPECT_LE(use.peakBytes, cap.bytes);
    // The disk held full: the queue reached its cap, and only that.
    EXPECT_EQ(use.entries, cap.entries);
  }
  // Told on the writer's thread, which may still be on its way there as the flush returns.
  ASSERT_TRUE(told.WaitFor("cannot be written"));
  EXPECT_EQ(told.Count("cannot be written"), 1);

  full = false;
  ASSERT_TRUE(told.WaitFor("written again"));
  writer.Flush();
  EXPECT_EQ(writer.Queue().entries, 0u);

  JournalFile file = File();
  // Every record: the coil, its step and end, and every event in order.
  EXPECT_EQ(file.Query("SELECT outcome, ended FROM coils"),
            (Rows{{"completed", MillisAt(sampleTime(SAMPLES))}}));
  EXPECT_EQ(file.Value("SELECT count(*) FROM marks"), "1");
  const Rows codes = file.Query("SELECT code FROM events WHERE kind = 'message' ORDER BY id");
  ASSERT_EQ(codes.size(), static_cast<std::size_t>(SAMPLES / EVENT_EVERY));
  for (std::size_t i = 0; i < codes.size(); ++i) {
    ASSERT_EQ(codes[i][0], std::to_string(i * EVENT_EVERY));
  }

  // The samples kept: the newest, in order, and a few that fitted in the file's last pages
  // while it was full (a write that fits in a page succeeds, and the samples shed until then
  // are put on record at once); the rest, the oldest of those that waited, were shed, and each
  // run of them is on record with its number and the time of its first.
  const Rows kept = file.Query("SELECT spindle_speed FROM samples ORDER BY time");
  ASSERT_FALSE(kept.empty());
  std::vector<int> speeds;
  for (const auto& row : kept) speeds.push_back(static_cast<int>(std::stod(row[0])));
  EXPECT_EQ(speeds.back(), SAMPLES - 1) << "the newest is kept";
  EXPECT_TRUE(std::is_sorted(speeds.begin(), speeds.end()));
  const Rows notes =
      file.Query("SELECT time, text FROM events WHERE text LIKE '%samples not kept%' ORDER BY id");
  ASSERT_FALSE(notes.empty());
  int reported = 0;
  for (const auto& note : notes) {
    const int count = std::stoi(note[1]);
    EXPECT_EQ(note[1],
              std::to_string(count) + " samples not kept while the journal could not be written");
    reported += count;
  }
  EXPECT_EQ(static_cast<int>(speeds.size()) + reported, SAMPLES) << "every sample kept or told";
  // The first run shed begins at the first sample missing.
  std::size_t firstGap = 0;
  while (firstGap < speeds.size() && speeds[firstGap] == static_cast<int>(firstGap)) ++firstGap;
  EXPECT_EQ(notes.front()[0], MillisAt(sampleTime(static_cast<int>(firstGap))));
  EXPECT_EQ(told.Count("samples of the trends were not kept"), 1);
}

TEST_F(TroubleTest, JournalThatCannotBeOpenedCollectsEntriesUntilItCan) {
  // A file where the journal's folder should be.
  const std::string blocker = dir.File("state");
  WriteText(blocker, "not a folder");
  path = blocker + "/journal.db";
  JournalWriter writer(Retrying());
  writer.Post(RunCoil("A", 10));
  writer.Post(Event{At(11), EventKind::Command, "Cycle Start"});
  writer.Flush();
  ASSERT_TRUE(told.WaitFor("cannot be written"));
  EXPECT_NE(told.Lines()[0].find(blocker), std::string::npos) << told.Lines()[0];
  EXPECT_FALSE(fs::exists(path));

  fs::remove(blocker);
  ASSERT_TRUE(told.WaitFor("written again"));
  writer.Flush();
  JournalFile file = File();
  EXPECT_EQ(file.Query("SELECT number, recipe, outcome FROM coils"), (Rows{{"1", "A", "running"}}));
  EXPECT_EQ(file.Query("SELECT text, coil FROM events WHERE kind = 'command'"),
            (Rows{{"Cycle Start", "1"}}));
  EXPECT_EQ(file.Value("SELECT count(*) FROM events WHERE text = 'Station started'"), "1");
  EXPECT_EQ(told.Count("cannot be written"), 1);
}

TEST_F(TroubleTest, ClosingInTroubleEndsAndTellsWhatWasNotKept) {
  const std::string blocker = dir.File("state");
  WriteText(blocker, "not a folder");
  path = blocker + "/journal.db";
  {
    JournalWriter writer(Retrying());
    writer.Post(RunCoil("A", 10));
    for (int i = 0; i < 4; ++i) writer.Post(Event{At(11), EventKind::Command, "Stop"});
  }
  EXPECT_EQ(told.Count("5 entries were not kept"), 1);
}

}  // namespace
}  // namespace windrel::journal::testing
