// A journal that cannot be written: told once, retried while the entries wait in order, told
// again when it works, and nothing posted meanwhile lost.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>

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
