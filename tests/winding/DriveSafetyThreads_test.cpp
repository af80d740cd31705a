// The station's safety rules over the scripted drive, in both modes where they apply: Cycle
// Stop stays available while the drive may be winding, a stop goes out ahead of everything
// queued, a start touched before it never follows it, messages that need no answer do not hold
// the drive's beat, and the beat goes on while the window's thread does nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "RowStreaming.h"
#include "WindingControllerSupport.h"

namespace windrel::testing {
namespace {

using Strings = std::vector<std::string>;

long CountOf(const Strings& list, const std::string& item) {
  return std::count(list.begin(), list.end(), item);
}

long Writes(const ControllerStation& s, const std::string& parameter) {
  const Strings writes = s.Writes();
  return std::count_if(writes.begin(), writes.end(), [&](const std::string& write) {
    return write.rfind(parameter + "=", 0) == 0;
  });
}

// One drive tick with the drive on `row`, let settle.
void TickAt(ControllerStation& s, int row) {
  s.link.SetValue(kCurrentRow, std::to_string(row));
  s.controller.OnDriveTimer();
  ASSERT_TRUE(s.Settle());
}

// RUN COIL and Cycle Start of a 9-row grid with stop lines at `stopLines`.
void StartCoil(ControllerStation& s, const std::vector<int>& stopLines = {}) {
  s.SetGrid(9, stopLines);
  s.controller.OnRunCoil("12", "2.5");
  s.controller.OnCycleStart();
  ASSERT_TRUE(s.Settle());
}

struct WindingCase {
  const char* name;
  // Brings the drive to winding after something that once took Cycle Stop away.
  std::function<void(ControllerStation&)> lead;
  std::vector<int> rowsWound;  // the rows the drive shows at the sampled ticks
};

class CycleStopWhileWinding : public ::testing::TestWithParam<std::tuple<WindingCase, bool>> {};

// The rule: Cycle Stop is available whenever the drive may be winding.
TEST_P(CycleStopWhileWinding, StaysAvailable) {
  const auto& [windingCase, workers] = GetParam();
  ControllerStation s(workers);
  windingCase.lead(s);
  for (const int row : windingCase.rowsWound) {
    TickAt(s, row);
    EXPECT_TRUE(s.view.Enabled("Cycle Stop")) << "drive on row " << row;
    EXPECT_EQ(s.controller.State().StopLineReached, 0) << "drive on row " << row;
  }
  EXPECT_EQ(s.view.offThreadCalls, 0);
}

const WindingCase WINDING_CASES[] = {
    {"ResumeFromAStopLine",
     [](ControllerStation& s) {
       StartCoil(s, {5});
       TickAt(s, 5);
       ASSERT_EQ(s.controller.State().StopLineReached, 1);
       s.controller.OnCycleResume();
       ASSERT_TRUE(s.Settle());
     },
     {5, 6, 7, 8}},
    {"RestartAnsweredYes",
     [](ControllerStation& s) {
       StartCoil(s, {5});
       TickAt(s, 5);
       ASSERT_EQ(s.controller.State().StopLineReached, 1);
       s.view.answer = [](const std::string&) { return true; };
       s.link.SetValue(kCurrentRow, "0");
       s.controller.OnCycleStart();
       ASSERT_TRUE(s.Settle());
     },
     {1, 2, 3}},
    {"LostStartReplyWithASlowProgram",
     [](ControllerStation& s) {
       s.SetGrid(9);
       s.controller.OnRunCoil("12", "2.5");
       ASSERT_TRUE(s.Settle());
       // The start arrives, its answer is lost, and the program takes its time: the command
       // register is already cleared but no row is shown yet.
       s.link.Fail(FailRule::Write(kCycleStart).TakingEffect());
       s.link.QueueReplies(kCycleStart, {"0"});
       s.controller.OnCycleStart();
       ASSERT_TRUE(s.Settle());
       ASSERT_TRUE(s.view.messages.empty());
     },
     {-1, 0, 1, 2}},
    {"RefusedResume",
     [](ControllerStation& s) {
       StartCoil(s);
       TickAt(s, 2);
       s.controller.OnCycleStop();
       ASSERT_TRUE(s.Settle());
       s.link.Fail(FailRule::Write(kCycleResume).With(DriveFault::NegativeAcknowledge));
       s.controller.OnCycleResume();
       ASSERT_TRUE(s.Settle());
       ASSERT_EQ(s.view.messages.size(), 1u);
     },
     {3, 4}},
};

INSTANTIATE_TEST_SUITE_P(Cases, CycleStopWhileWinding,
                         ::testing::Combine(::testing::ValuesIn(WINDING_CASES), ::testing::Bool()),
                         [](const auto& testCase) {
                           return std::string(std::get<0>(testCase.param).name) +
                                  (std::get<1>(testCase.param) ? "OnTheDriveThread" : "Inline");
                         });

// A start whose answer was lost: the drive that shows a row within two ticks started (its start
// is journaled then); one that does not gets its row back and the buttons go back, but Cycle
// Stop is never taken away on a guess.
TEST(LostCycleStart, IsDecidedByTheRowTheDriveShows) {
  for (const bool workers : {false, true}) {
    for (const bool started : {false, true}) {
      SCOPED_TRACE(std::string(workers ? "drive thread" : "inline") +
                   (started ? ", started late" : ", never started"));
      ControllerStation s(workers);
      s.SetGrid(9);
      s.controller.OnRunCoil("12", "2.5");
      ASSERT_TRUE(s.Settle());
      // Its answer is lost and the command is not in the drive's register.
      s.link.SetValue(kCycleStart, "0");
      s.link.Fail(FailRule::Write(kCycleStart));
      s.controller.OnCycleStart();
      ASSERT_TRUE(s.Settle());
      EXPECT_TRUE(s.journal.Of<journal::CoilMark>().empty());
      TickAt(s, -1);
      TickAt(s, started ? 0 : -1);
      if (started) {
        EXPECT_TRUE(s.view.messages.empty());
        const auto marks = s.journal.Of<journal::CoilMark>();
        ASSERT_EQ(marks.size(), 1u);
        EXPECT_EQ(marks[0].kind, journal::CoilMarkKind::CycleStart);
        EXPECT_FALSE(s.view.Enabled("Cycle Start"));
      } else {
        ASSERT_EQ(s.view.messages.size(), 1u);
        EXPECT_EQ(s.view.messages[0].rfind("Cycle Start did not take effect", 0), 0u)
            << s.view.messages[0];
        EXPECT_TRUE(s.view.Enabled("Cycle Start"));
        // The drive's row before the start, for a resume of what it held.
        EXPECT_EQ(s.link.Value(kCurrentRow), "+0");
        EXPECT_TRUE(s.journal.Of<journal::CoilMark>().empty());
      }
      EXPECT_TRUE(s.view.Enabled("Cycle Stop"));
    }
  }
}

// A Cycle Stop touched while a transfer holds the line goes out at its next exchange; a Cycle
// Start touched before the stop never follows it, so the machine does not start after the
// operator stopped it.
TEST(CycleStopFirst, GoesOutAheadOfQueuedWorkAndSupersedesAnEarlierStart) {
  ControllerStation s(true);
  s.SetGrid(9);
  Gate release;
  const auto held = s.HoldFirst(release, ExchangeKind::Write, kHome);
  s.controller.OnRunCoil("12", "2.5");
  ASSERT_TRUE(WaitUntil([&] { return held->load(); }));
  s.controller.OnCycleStart();
  s.controller.OnCycleStop();
  release.Open();
  ASSERT_TRUE(s.Settle());

  const Strings writes = s.Writes();
  const auto home = std::find(writes.begin(), writes.end(), W(kHome, "+2500"));
  ASSERT_NE(home, writes.end());
  ASSERT_NE(home + 1, writes.end());
  EXPECT_EQ(*(home + 1), W(kCycleStop, "+2"));
  EXPECT_EQ(CountOf(writes, W(kCycleStart, "+1")), 0);
  EXPECT_EQ(CountOf(writes, W(kDataReady, "+1")), 1);
  EXPECT_TRUE(s.view.messages.empty());
  EXPECT_TRUE(s.view.Enabled("Cycle Start"));
}

// Rows the drive wound without their ever reaching it (the streaming held up while it went on)
// are not a good coil's rows: at its end they are journaled stale and the operator is told.
TEST(CoilEnd, RowsThatNeverReachedTheDriveAreStale) {
  for (const bool workers : {false, true}) {
    SCOPED_TRACE(workers ? "drive thread" : "inline");
    ControllerStation s(workers);
    StartCoil(s);
    s.link.Fail(FailRule::Read(kCurrentRow).Times(-1));
    TickAt(s, 0);
    s.link.SetValue(kCoilComplete, "1");
    s.controller.OnDriveTimer();
    ASSERT_TRUE(s.Settle());
    EXPECT_EQ(s.view.coilCountText, "1");
    EXPECT_EQ(s.view.messages, Strings{MissedRowsMessage({4, 5, 6, 7, 8})});
    const auto stale = s.journal.Events(journal::EventKind::StaleRow);
    ASSERT_EQ(stale.size(), 5u);
    EXPECT_EQ(stale.front().code, 5);
    EXPECT_EQ(stale.back().code, 9);
  }
}

// Told without an answer awaited: the missed-rows message is posted and the drive side goes on
// (its program pulse keeps toggling while the window has not shown it yet). The drive
// program's error code keeps its message that holds the exchanges, and the station says it
// waits for the operator meanwhile.
TEST(DriveMessages, OnlyTheDriveProgramsErrorHoldsTheBeat) {
  ControllerStation s(true);
  StartCoil(s);
  s.link.SetValue(kCurrentRow, "6");
  const long pulsesBefore = Writes(s, kPulse);
  for (int tick = 0; tick < 3; ++tick) {
    s.controller.OnDriveTimer();
    s.controller.Queue().WaitIdle();
  }
  EXPECT_EQ(Writes(s, kPulse), pulsesBefore + 3);
  EXPECT_FALSE(s.controller.WaitingForOperator());
  ASSERT_TRUE(s.Settle());
  // Rows 4 and 5, and row 6 the drive is on: it took it from its slot before it arrived.
  EXPECT_EQ(s.view.messages, Strings{MissedRowsMessage({4, 5, 6})});

  s.link.SetValue(kError, "3");
  s.controller.OnDriveTimer();
  ASSERT_TRUE(WaitUntil([&] { return s.controller.WaitingForOperator(); }));
  ASSERT_TRUE(s.Settle());
  EXPECT_FALSE(s.controller.WaitingForOperator());
  EXPECT_EQ(s.view.messages.back(), SyptErrorMessage(3));
}

// With the drive thread's own beat, polls and pulses go on while the window's thread does
// nothing at all: it runs no timer and shows nothing of what is posted to it.
TEST(DriveBeat, GoesOnWhileTheWindowsThreadIsBlocked) {
  ControllerStation s(true);
  StartCoil(s);
  s.controller.StartDriveBeat();
  const long pulses = Writes(s, kPulse);
  const Strings readsBefore = s.link.Reads();
  const long rowReads = CountOf(readsBefore, kCurrentRow);
  ASSERT_TRUE(WaitUntil([&] {
    return Writes(s, kPulse) >= pulses + 4 && CountOf(s.link.Reads(), kCurrentRow) >= rowReads + 4;
  }));
  // Off, the window's own timer drives the tick again, on its thread.
  s.UseWorkers(false);
  s.controller.OnDriveTimer();
  ASSERT_TRUE(s.Settle());
  s.controller.Shutdown();
}

}  // namespace
}  // namespace windrel::testing

namespace windrel::testing {
namespace {

// The drive thread owns the port: it opens it and makes the start-up transfer as its first job
// while the window goes on (a silent drive makes the transfer time out behind it, not in front
// of the window), the commands touched meanwhile wait behind it, and at the close its last job
// drops the program pulse and closes the port after the job under way.
TEST(DriveThreadOwnsThePort, OpensItFirstAndClosesItLast) {
  ControllerStation s(true);
  const std::thread::id window = std::this_thread::get_id();
  std::atomic<bool> openedElsewhere{false};
  std::atomic<bool> closedElsewhere{false};
  Gate release;
  const auto held = s.HoldFirst(release, ExchangeKind::Write, kMinPos);
  s.controller.StartLine([&] { openedElsewhere = std::this_thread::get_id() != window; });
  // Back at once, with the transfer held on its first write.
  ASSERT_TRUE(WaitUntil([&] { return held->load(); }));
  s.controller.OnHome();
  release.Open();
  ASSERT_TRUE(s.Settle());
  EXPECT_TRUE(openedElsewhere);
  const Strings writes = s.Writes();
  ASSERT_FALSE(writes.empty());
  EXPECT_EQ(writes.front(), W(kMinPos, "+0"));
  EXPECT_EQ(writes.back(), W(kHomeCommand, "+1"));

  s.controller.Shutdown([&] {
    closedElsewhere = std::this_thread::get_id() != window;
    s.link.Write("1.1", kPulse, "+0");
  });
  EXPECT_TRUE(closedElsewhere);
  EXPECT_EQ(s.Writes().back(), W(kPulse, "+0"));
}

// Inline the window keeps its own order: the port and the transfer on its thread, before it
// returns; the close on its thread after the drive thread has ended.
TEST(DriveThreadOwnsThePort, InlineTheWindowsThreadDoesBoth) {
  ControllerStation s(false);
  const std::thread::id window = std::this_thread::get_id();
  bool openedHere = false;
  s.controller.StartLine([&] { openedHere = std::this_thread::get_id() == window; });
  EXPECT_TRUE(openedHere);
  EXPECT_EQ(s.Writes().front(), W(kMinPos, "+0"));
  bool closedHere = false;
  s.controller.Shutdown([&] { closedHere = std::this_thread::get_id() == window; });
  EXPECT_TRUE(closedHere);
}

}  // namespace
}  // namespace windrel::testing
