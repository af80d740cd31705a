// What the winding controller posts to the production journal, in both modes of the
// multithreading setting: a coil's record with the recipe exactly as RUN COIL sent it, the
// operator's commands and the cycle's marks when pressed, the rows as the drive side streams
// them, the drive's errors, the completed coil, and the link's faults in words that repeat
// exactly, so that the journal folds a burst into one event.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "RecipeFile.h"
#include "RowStreaming.h"
#include "WindingControllerSupport.h"

namespace windrel::testing {
namespace {

using Strings = std::vector<std::string>;
using journal::EventKind;

const std::vector<EventKind> NO_LINK = {EventKind::Link};

Strings Repeated(const std::string& line, int times) {
  return Strings(static_cast<std::size_t>(times), line);
}

Strings Concat(std::initializer_list<Strings> parts) {
  Strings all;
  for (const Strings& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// RUN COIL of "Solenoid" on a 9-row grid, then Cycle Start, each let settle.
void RunAndStart(ControllerStation& s) {
  s.SetGrid(9);
  s.controller.OnRunCoil("12", "2.5", "Solenoid");
  ASSERT_TRUE(s.Settle());
  s.controller.OnCycleStart();
  ASSERT_TRUE(s.Settle());
}

void Tick(ControllerStation& s) {
  s.controller.OnDriveTimer();
  ASSERT_TRUE(s.Settle());
}

class WindingJournal : public ::testing::TestWithParam<bool> {};

TEST_P(WindingJournal, ACoilIsOnRecordFromRunCoilToItsCompletion) {
  ControllerStation s(GetParam());
  RunAndStart(s);
  s.link.SetValue(kCurrentRow, "2");
  Tick(s);
  s.controller.OnCycleStop();
  s.controller.OnCycleResume();
  s.controller.OnAutoManual();
  s.controller.OnHome();
  ASSERT_TRUE(s.Settle());
  s.link.SetValue(kCurrentRow, "5");
  Tick(s);
  s.link.SetValue(kCoilComplete, "1");
  Tick(s);
  s.controller.OnReset();

  // Nothing failed on the line, so the link has nothing to say.
  EXPECT_EQ(s.journal.Lines(),
            Concat({{"coil Solenoid rows 9", "command: RUN COIL"},
                    Repeated("rows streamed", 4),  // RUN COIL's first four rows
                    // The touch, then the cycle's start once the drive has it; the refill of
                    // the same rows counts none of them again.
                    {"command: Cycle Start", "mark cycle_start"},
                    Repeated("rows streamed", 2),  // the drive on row 2: rows 4 and 5
                    {"mark stop", "command: Cycle Stop", "mark resume", "command: Cycle Resume",
                     "command: Auto/Manual: Manual Mode", "command: Home"},
                    Repeated("rows streamed", 3),  // the drive on row 5: rows 6 to 8
                    {"ended completed", "command: Reset"}}));
}

TEST_P(WindingJournal, TheCoilRecordHoldsTheRecipeAsRunCoilSentIt) {
  ControllerStation s(GetParam());
  s.SetGrid(9);
  s.controller.OnRunCoil("12", "2.5", "Solenoid");
  // What the window loads or edits afterwards changes nothing of the record.
  s.grid.DeleteAllRows();
  s.recipe.Tension[0] = 99;
  ASSERT_TRUE(s.Settle());

  const auto started = s.journal.Of<journal::CoilStarted>();
  ASSERT_EQ(started.size(), 1u);
  const journal::CoilStarted& coil = started[0];
  EXPECT_EQ(coil.recipe, "Solenoid");
  EXPECT_EQ(coil.numCoils, 3);
  EXPECT_EQ(coil.direction, 1);
  EXPECT_EQ(coil.layers, 12);
  EXPECT_EQ(coil.home, 2.5f);
  EXPECT_EQ(coil.tensions, (std::vector<std::int32_t>{40, 41, 42}));
  EXPECT_EQ(coil.rows, 9);

  CoilRecipe sent;
  const Status decoded = DecodeRecipe(coil.krm, sent);
  ASSERT_TRUE(decoded) << decoded.Reason();
  EXPECT_EQ(coil.krm.size(), RecipeFileSize(3, 9));
  EXPECT_EQ(sent.NumberOfLayers, 12);
  EXPECT_EQ(sent.HomePosition, 2.5f);
  EXPECT_EQ(sent.Direction, 1);
  ASSERT_EQ(sent.NumCoils, 3);
  EXPECT_EQ(sent.Tension[0], 40);
  ASSERT_EQ(sent.NumRows, 9);
  for (int r = 0; r < 9; ++r) EXPECT_EQ(sent.RowData[r].Position, 10.0f + r) << r;
  // The drive got the same recipe.
  EXPECT_EQ(s.link.Value(kLayers), "+12");
  EXPECT_EQ(s.link.Value(kTensionStart), "+40");
}

// The drive side's findings during a coil, after RUN COIL and Cycle Start.
TEST_P(WindingJournal, TheDriveSidePostsRowsErrorsAndStaleRowsAsTheyHappen) {
  const struct {
    const char* name;
    std::function<void(ControllerStation&)> script;
    int ticks;
    Strings lines;
  } cases[] = {
      {"a refused row is sent again on the next tick",
       [](ControllerStation& s) {
         s.link.SetValue(kCurrentRow, "2");
         // Row 4 goes to slot 0; its first field is refused once.
         s.link.Fail(FailRule::Write(kQueueStart).Times(1).With(DriveFault::NegativeAcknowledge));
       },
       2,
       {"rows sent again", "rows streamed", "rows streamed"}},
      {"rows the drive reached before they were delivered",
       [](ControllerStation& s) { s.link.SetValue(kCurrentRow, "6"); },
       1,
       {"stale_row: " + MissedRowsMessage({4}) + " (5)",
        "stale_row: " + MissedRowsMessage({5}) + " (6)",
        "stale_row: " + MissedRowsMessage({6}) + " (7)", "rows streamed", "rows streamed"}},
      {"a drive error",
       [](ControllerStation& s) { s.link.SetValue(kError, "7"); },
       1,
       {"drive_error: The Unidrive SYPT program has reported error code: 7. (7)"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ControllerStation s(GetParam());
    RunAndStart(s);
    s.journal.Clear();
    c.script(s);
    for (int tick = 0; tick < c.ticks; ++tick) Tick(s);
    EXPECT_EQ(s.journal.Lines(NO_LINK), c.lines);
  }
}

// Every poll gives the trends one sample of what it read; a read that failed is left out of
// the sample, never taken as a zero.
TEST_P(WindingJournal, EveryPollPostsASampleOfTheValuesItRead) {
  ControllerStation s(GetParam());
  RunAndStart(s);
  s.link.SetValue(kPolled[0], "12000");  // 1200.0 rpm
  s.link.SetValue(kPolled[1], "345");    // 34.5 turns
  s.link.SetValue(kPolled[2], "3");
  s.link.SetValue(kPolled[3], "1250");  // 1.25 in
  s.link.SetValue(kPolled[4], "-250");  // -2.5 in/min
  s.link.SetValue(kCurrentRow, "2");
  s.journal.Clear();
  Tick(s);
  s.link.Fail(FailRule::Read(kPolled[0]));
  s.link.Fail(FailRule::Read(kPolled[3]));
  s.link.Fail(FailRule::Read(kCurrentRow));
  Tick(s);

  const auto samples = s.journal.Of<journal::Sample>();
  ASSERT_EQ(samples.size(), 2u);
  const journal::Sample& read = samples[0];
  EXPECT_EQ(read.spindleSpeed, 1200.0f);
  EXPECT_EQ(read.spindlePosition, 34.5f);
  EXPECT_EQ(read.layer, 3.0f);
  EXPECT_EQ(read.traversePosition, 1.25f);
  EXPECT_EQ(read.traverseSpeed, -2.5f);
  EXPECT_EQ(read.currentRow, 2);

  const journal::Sample& failed = samples[1];
  EXPECT_FALSE(failed.spindleSpeed.has_value());
  EXPECT_FALSE(failed.traversePosition.has_value());
  EXPECT_FALSE(failed.currentRow.has_value());
  EXPECT_EQ(failed.spindlePosition, 34.5f);
  EXPECT_EQ(failed.traverseSpeed, -2.5f);
  EXPECT_LE(read.time, failed.time);
}

std::string ModeName(const ::testing::TestParamInfo<bool>& mode) {
  return mode.param ? "Workers" : "Inline";
}

INSTANTIATE_TEST_SUITE_P(BothModes, WindingJournal, ::testing::Bool(), ModeName);

// Every failed exchange is posted in the same words, the first good one after them as the link
// back; the drive's own refusals and a missing port read as the status line says them.
TEST(WindingJournalLink, FaultsRepeatInTheSameWordsAndTheLinkComesBack) {
  const struct {
    DriveFault fault;
    const char* reason;
    std::string words;
  } cases[] = {
      {DriveFault::NoReply, "", "no reply from the drive"},
      {DriveFault::NegativeAcknowledge, "", "refused: negative acknowledge"},
      {DriveFault::BadBlockCheck, "", "exchange failed: bad block check"},
      {DriveFault::PortNotOpen, "cannot open /dev/ttyS0: No such file or directory",
       "port not open: cannot open /dev/ttyS0: No such file or directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.words);
    ControllerStation s(true);
    s.controller.State().DrivePollingEnabled = 1;
    // The tick's first three reads fail, the rest are answered.
    s.link.Fail(FailRule::Read().Times(3).With(c.fault, c.reason));
    Tick(s);
    const auto link = s.journal.Events(EventKind::Link);
    ASSERT_EQ(link.size(), 4u) << ::testing::PrintToString(s.journal.Lines());
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(link[i].text, c.words);
      EXPECT_EQ(link[i].code, 1);
    }
    EXPECT_EQ(link[3].text, "back");
    EXPECT_EQ(link[3].code, 0);
  }
}

// The coil is counted on the drive side: its end is on record even when the window closes
// before it takes the count.
TEST(WindingJournalClose, ACoilCountedJustBeforeTheWindowClosesIsOnRecord) {
  ControllerStation s(true);
  RunAndStart(s);
  s.link.SetValue(kCoilComplete, "1");
  s.controller.OnDriveTimer();
  ASSERT_TRUE(WaitUntil([&] { return s.controller.Queue().Idle(); }));
  // The window's update for the count has not run.
  EXPECT_EQ(s.view.coilCountText, "");
  s.controller.Shutdown();
  const auto ended = s.journal.Of<journal::CoilEnded>();
  ASSERT_EQ(ended.size(), 1u);
  EXPECT_EQ(ended[0].outcome, journal::Outcome::Completed);
  EXPECT_EQ(s.history.CoilCount, 1);
}

}  // namespace
}  // namespace windrel::testing
