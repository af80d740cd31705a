// WindingController over the scripted drive, in both modes of the multithreading setting: the
// drive sees the same exchanges either way, the worker mode returns at once and keeps the order
// of the line, ticks behind a long transfer give up, and closing mid-transfer is clean.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "WindingControllerSupport.h"

namespace windrel::testing {
namespace {

using std::chrono::milliseconds;
using Strings = std::vector<std::string>;

Strings Concat(std::initializer_list<Strings> parts) {
  Strings all;
  for (const Strings& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// RUN COIL of a 9-row grid with layers "12", home "2.5", direction 1 and three tensions.
Strings RunCoilWrites() {
  return Concat(
      {{W(kLayers, "+12"), W(kHome, "+2500"), W(kDirection, "+1"), W(kTensionStart, "+40"),
        W("05.11", "+41"), W(kTensionEnd, "+42"), W(kRows, "+9"), W(kCurrentRow, "+0")},
       ControllerStation::RowInSlot(0),
       ControllerStation::RowInSlot(1),
       ControllerStation::RowInSlot(2),
       ControllerStation::RowInSlot(3),
       {W(kDataReady, "+1")}});
}

std::ptrdiff_t IndexOf(const Strings& list, const std::string& item) {
  return std::find(list.begin(), list.end(), item) - list.begin();
}

struct CoilRun {
  Strings exchanges;
  Strings view;
};

// One coil's worth of commands and ticks, each let settle before the next.
CoilRun WindACoil(bool workerMode) {
  ControllerStation s(workerMode);
  s.SetGrid(9);
  auto step = [&](auto&& action) {
    action();
    EXPECT_TRUE(s.Settle());
  };
  step([&] { s.controller.OnRunCoil("12", "2.5"); });
  step([&] { s.controller.OnCycleStart(); });
  s.link.SetValue(kCurrentRow, "2");
  s.link.SetValue(kPolled[3], "12500");
  step([&] { s.controller.OnDriveTimer(); });
  step([&] { s.controller.OnCycleStop(); });
  step([&] { s.controller.OnCycleResume(); });
  step([&] { s.controller.OnAutoManual(); });
  step([&] { s.controller.OnHome(); });
  s.link.SetValue(kCoilComplete, "1");
  step([&] { s.controller.OnDriveTimer(); });
  EXPECT_EQ(s.view.offThreadCalls, 0);
  EXPECT_EQ(s.view.coilCountText, "1");
  EXPECT_EQ(s.view.totalCoilCountText, "1");
  EXPECT_EQ(s.view.selectedRow, 2);
  EXPECT_EQ(s.view.live[3], "12.500");
  CoilRun run{s.Exchanges(), {}};
  // The start time is the clock's; everything else the window is shown must match.
  for (const std::string& line : s.view.log) {
    if (line.rfind("start ", 0) != 0) run.view.push_back(line);
  }
  return run;
}

TEST(WindingControllerModes, BothModesMakeTheSameExchangesAndShowTheSame) {
  const CoilRun inlined = WindACoil(false);
  const CoilRun workers = WindACoil(true);
  EXPECT_EQ(workers.exchanges, inlined.exchanges);
  EXPECT_EQ(workers.view, inlined.view);

  Strings writes;
  for (const std::string& e : inlined.exchanges) {
    if (e.find('=') != std::string::npos) writes.push_back(e);
  }
  const Strings runCoil = RunCoilWrites();
  ASSERT_GE(writes.size(), runCoil.size());
  EXPECT_EQ(Strings(writes.begin(), writes.begin() + static_cast<long>(runCoil.size())), runCoil);
  // Cycle Start's command (after 16-D's "no row yet") goes out before its queue refill; the tick
  // on row 2 streams rows 4 and 5; the coil's flag is cleared.
  ASSERT_GE(writes.size(), runCoil.size() + 3);
  EXPECT_EQ(writes[runCoil.size()], W(kCurrentRow, "-1"));
  EXPECT_EQ(writes[runCoil.size() + 1], W(kCycleStart, "+1"));
  EXPECT_EQ(writes[runCoil.size() + 2], W(kRows, "+9"));
  const Strings row4 = ControllerStation::RowInSlot(4);
  EXPECT_NE(std::search(writes.begin(), writes.end(), row4.begin(), row4.end()), writes.end());
  EXPECT_EQ(writes.back(), W(kCoilComplete, "+0"));
}

// Worker mode: RUN COIL changes the window and returns while the transfer has not even begun;
// the writes follow in the order of the inline transfer.
TEST(WindingControllerWorkers, RunCoilReturnsAtOnceAndTheWritesFollowInOrder) {
  ControllerStation s(true);
  s.SetGrid(9);
  Gate release;
  s.HoldFirst(release, ExchangeKind::Write);

  s.controller.OnRunCoil("12", "2.5");
  EXPECT_LE(s.Writes().size(), 1u);
  EXPECT_FALSE(s.view.enabled.at("RUN COIL"));
  EXPECT_TRUE(s.view.enabled.at("Cycle Start"));
  EXPECT_FALSE(s.view.enabled.at("Cycle Stop"));
  EXPECT_FALSE(s.view.enabled.at("Cycle Resume"));
  EXPECT_EQ(s.controller.State().RecipeEditable, 1);
  EXPECT_FALSE(s.view.coilStart.empty());

  release.Open();
  ASSERT_TRUE(s.Settle());
  EXPECT_EQ(s.Writes(), RunCoilWrites());
  EXPECT_EQ(s.recipe.NumRows, 9);
}

// Ticks behind a long transfer: the one that waited 500 ms or more makes no exchange, the one
// started shortly before the transfer ended polls after it. The window's tick never waited.
TEST(WindingControllerWorkers, TicksThatWaitedAPeriodGiveUpDuringALongTransfer) {
  ControllerStation s(true);
  s.SetGrid(9);
  Gate release;
  s.HoldFirst(release, ExchangeKind::Write);
  s.controller.OnRunCoil("12", "2.5");
  s.controller.OnDriveTimer();
  s.clock.Advance(milliseconds(600));
  s.controller.OnDriveTimer();
  s.clock.Advance(milliseconds(100));
  // The second tick took the places of the first.
  ASSERT_TRUE(WaitUntil([&] { return s.controller.Queue().Waiting() == 2; }));
  release.Open();
  ASSERT_TRUE(s.Settle());

  const Strings exchanges = s.Exchanges();
  EXPECT_EQ(std::count(exchanges.begin(), exchanges.end(), std::string(kPolled[0]) + "?"), 1);
  EXPECT_EQ(std::count(exchanges.begin(), exchanges.end(), W(kPulse, "+1")), 1);
  EXPECT_EQ(std::count(exchanges.begin(), exchanges.end(), W(kPulse, "+0")), 0);
  EXPECT_GT(IndexOf(exchanges, std::string(kPolled[0]) + "?"),
            IndexOf(exchanges, W(kDataReady, "+1")));
}

// Home pressed while a poll worker holds the lock goes out after the poll (and after the pulse
// of the same tick, started before it).
TEST(WindingControllerWorkers, HomePressedDuringAPollGoesOutAfterIt) {
  ControllerStation s(false);
  s.SetGrid(9);
  s.controller.OnRunCoil("12", "2.5");
  s.UseWorkers(true);
  s.link.ClearExchanges();
  Gate release;
  s.HoldFirst(release, ExchangeKind::Read, kPolled[0]);

  s.controller.OnDriveTimer();
  s.controller.OnHome();
  ASSERT_TRUE(WaitUntil([&] { return s.controller.Queue().Waiting() == 2; }));
  EXPECT_EQ(IndexOf(s.Writes(), W(kHomeCommand, "+1")),
            static_cast<std::ptrdiff_t>(s.Writes().size()));
  release.Open();
  ASSERT_TRUE(s.Settle());

  const Strings exchanges = s.Exchanges();
  const std::ptrdiff_t home = IndexOf(exchanges, W(kHomeCommand, "+1"));
  ASSERT_LT(home, static_cast<std::ptrdiff_t>(exchanges.size()));
  EXPECT_GT(home, IndexOf(exchanges, std::string(kCurrentRow) + "?"));
  EXPECT_GT(home, IndexOf(exchanges, std::string(kCoilComplete) + "?"));
  EXPECT_EQ(exchanges.back(), W(kHomeCommand, "+1"));
}

// Presses and releases faster than the jog workers: no finger is on an arrow by the time the
// jobs reach the line, so nothing jogs and each bit is left at "+0"; a press in Auto Mode does
// nothing at all.
TEST(WindingControllerWorkers, JogPressAndReleaseFasterThanTheWorkerLeaveTheBitAtZero) {
  ControllerStation s(true);
  s.controller.JogPress(1130, 46);
  s.controller.JogRelease(1130);
  ASSERT_TRUE(s.Settle());
  EXPECT_TRUE(s.Writes().empty());

  Gate release;
  s.HoldFirst(release, ExchangeKind::Write, kMode);
  s.controller.OnAutoManual();
  EXPECT_EQ(s.view.modeCaption, "Manual Mode");
  EXPECT_TRUE(s.view.jogEnabled);
  s.controller.JogPress(1130, 46);
  s.controller.JogRelease(1130);
  s.controller.JogPressInDirection(1131, -1);
  s.controller.JogRelease(1131);
  ASSERT_TRUE(WaitUntil([&] { return s.controller.Queue().Waiting() == 4; }));
  release.Open();
  ASSERT_TRUE(s.Settle());
  // A second release has nothing left to clear.
  s.controller.JogRelease(1130);
  ASSERT_TRUE(s.Settle());

  EXPECT_EQ(s.Writes(), (Strings{W(kMode, "+1"), W("01.23", "+0"), W("01.26", "+0")}));
}

// RUN COIL pressed while a poll worker streams a row of the previous recipe: that row goes out
// whole from the old recipe, and the new rows follow with the transfer.
TEST(WindingControllerWorkers, RunCoilDuringAStreamedRowLeavesTheTableToThePoll) {
  ControllerStation s(false);
  s.SetGrid(9);
  s.controller.OnRunCoil("12", "2.5");
  s.UseWorkers(true);
  s.link.SetValue(kCurrentRow, "1");
  s.link.ClearExchanges();
  Gate release;
  const auto held = s.HoldFirst(release, ExchangeKind::Write, kQueueStart);

  s.controller.OnDriveTimer();
  ASSERT_TRUE(WaitUntil([&] { return held->load(); }));
  s.SetGrid(9, {}, 50);
  s.controller.OnRunCoil("12", "2.5");
  release.Open();
  ASSERT_TRUE(s.Settle());

  const Strings writes = s.Writes();
  const Strings oldRow4 = ControllerStation::RowInSlot(4);
  ASSERT_GE(writes.size(), 5u);
  EXPECT_EQ(Strings(writes.begin(), writes.begin() + 5), oldRow4);
  const Strings newRow0 = ControllerStation::RowInSlot(0, 50);
  EXPECT_NE(std::search(writes.begin(), writes.end(), newRow0.begin(), newRow0.end()),
            writes.end());
  EXPECT_EQ(s.recipe.RowData[4].Position, 54.0f);
}

// The stop-line check of the worker mode runs on the window's thread over the rows RUN COIL
// captured, with the row an earlier tick read.
// The window checks for a stop line when the poll that read the row arrives, not at a later
// tick of its own timer.
TEST(WindingControllerWorkers, StopLineSeenWhenThePollThatReadItArrives) {
  ControllerStation s(true);
  s.SetGrid(9, {5});
  s.controller.OnRunCoil("12", "2.5");
  s.controller.OnCycleStart();
  ASSERT_TRUE(s.Settle());
  s.link.SetValue(kCurrentRow, "5");
  Gate release;
  s.HoldFirst(release, ExchangeKind::Read, kPolled[0]);
  s.controller.OnDriveTimer();
  EXPECT_EQ(s.controller.State().StopLineReached, 0);
  release.Open();
  ASSERT_TRUE(s.Settle());
  EXPECT_EQ(s.controller.State().StopLineReached, 1);
  EXPECT_EQ(s.controller.State().LastRecipeStopLine, 5);
  EXPECT_TRUE(s.view.enabled.at("Cycle Resume"));
  EXPECT_FALSE(s.view.enabled.at("Cycle Stop"));
  EXPECT_EQ(s.controller.State().RecipeEditable, 1);
  ASSERT_TRUE(s.Settle());

  s.link.ClearExchanges();
  s.controller.OnCycleResume();
  ASSERT_TRUE(s.Settle());
  EXPECT_EQ(s.Writes(), (Strings{W(kCurrentRow, "+5"), W(kCycleResume, "+4")}));
}

// A coil counted by a pulse worker is saved at once, and one whose update the closing window
// never ran is saved by the shutdown.
TEST(WindingControllerWorkers, CountedCoilsAreSavedEvenWhenTheWindowClosesFirst) {
  ControllerStation s(true);
  s.SetGrid(3);
  s.controller.OnRunCoil("12", "2.5");
  s.link.SetValue(kCoilComplete, "1");
  s.controller.OnDriveTimer();
  ASSERT_TRUE(s.Settle());
  EXPECT_EQ(s.view.coilCountText, "1");

  s.controller.OnRunCoil("12", "2.5");
  s.link.SetValue(kCoilComplete, "1");
  s.controller.OnDriveTimer();
  s.controller.Queue().WaitIdle();
  s.controller.Shutdown();
  s.ui.RunPending();
  EXPECT_EQ(s.view.coilCountText, "1");

  History stored;
  ASSERT_TRUE(LoadHistory(stored, s.store));
  EXPECT_EQ(stored.CoilCount, 2);
  EXPECT_EQ(stored.TotalCoilCount, 2);
}

// A station started again while its drive was in the middle of a coil: the start-up transfer
// empties the drive's queue, the drive ends the coil and raises its flag. That coil is not this
// run's: the operator is told, the flag cleared, and nothing counted until a coil of this run
// finishes.
TEST(WindingControllerModes, AFinishedCoilThisRunDidNotStartIsNotCounted) {
  for (const bool workers : {false, true}) {
    SCOPED_TRACE(workers ? "drive thread" : "inline");
    ControllerStation s(workers);
    s.SetGrid(3);
    s.controller.StartupTransfer();
    s.link.SetValue(kCoilComplete, "1");
    s.controller.OnDriveTimer();
    ASSERT_TRUE(s.Settle());
    EXPECT_EQ(s.view.messages, Strings{UNSTARTED_COIL_MESSAGE});
    EXPECT_EQ(s.link.Value(kCoilComplete), "+0");
    EXPECT_EQ(s.history.CoilCount, 0);
    EXPECT_EQ(s.history.TotalCoilCount, 0);
    EXPECT_TRUE(s.view.coilCountText.empty());

    EXPECT_EQ(s.controller.ArmedRecipe(), "");
    s.controller.OnRunCoil("12", "2.5", "Solenoid");
    // Armed from RUN COIL on, started or not, until the coil is counted.
    EXPECT_EQ(s.controller.ArmedRecipe(), "Solenoid");
    s.controller.OnCycleStart();
    EXPECT_EQ(s.controller.ArmedRecipe(), "Solenoid");
    s.link.SetValue(kCoilComplete, "1");
    s.controller.OnDriveTimer();
    ASSERT_TRUE(s.Settle());
    EXPECT_EQ(s.controller.ArmedRecipe(), "");
    EXPECT_EQ(s.view.coilCountText, "1");
    EXPECT_EQ(s.view.totalCoilCountText, "1");
    EXPECT_EQ(s.view.messages.size(), 1u);
    EXPECT_EQ(s.view.offThreadCalls, 0);
  }
}

// Closing in the middle of a long RUN COIL transfer: the transfer ends after its exchange in
// progress, the tick and the command waiting behind it never run, nothing is logged as failed,
// and the window is not called any more.
TEST(WindingControllerWorkers, ShutdownInTheMiddleOfALongRunCoilIsClean) {
  DebugLogCapture log;
  ControllerStation s(true);
  s.SetGrid(9);
  Gate halfway;
  std::atomic<int> writes{0};
  s.link.SetAfterExchange([&](const Exchange& e) {
    if (e.kind != ExchangeKind::Write) return;
    std::this_thread::sleep_for(milliseconds(2));
    if (++writes == 10) halfway.Open();
  });

  s.controller.OnRunCoil("12", "2.5");
  s.controller.OnDriveTimer();
  s.controller.OnHome();
  ASSERT_TRUE(halfway.WaitOpen());
  const std::size_t shown = s.view.log.size();
  s.controller.Shutdown();
  const std::size_t made = s.link.Exchanges().size();
  std::this_thread::sleep_for(milliseconds(20));
  s.ui.RunPending();

  EXPECT_EQ(s.link.Exchanges().size(), made);
  const Strings written = s.Writes();
  EXPECT_LT(written.size(), RunCoilWrites().size());
  EXPECT_EQ(IndexOf(written, W(kDataReady, "+1")), static_cast<std::ptrdiff_t>(written.size()));
  EXPECT_EQ(IndexOf(written, W(kHomeCommand, "+1")), static_cast<std::ptrdiff_t>(written.size()));
  EXPECT_TRUE(s.controller.Queue().Idle());
  EXPECT_EQ(s.view.log.size(), shown);
  for (const LoggedEvent& event : log.Events()) EXPECT_TRUE(event.succeeded) << event.code;
  EXPECT_EQ(log.quitRequests, 0);

  // After closing, the window's handlers reach neither the drive nor the view.
  s.controller.OnHome();
  s.controller.OnDriveTimer();
  EXPECT_EQ(s.link.Exchanges().size(), made);
}

// A drive that stops answering in the middle of an exchange: in the worker mode whatever the
// operator presses meanwhile returns without waiting for it, and makes no exchange on the
// window's thread. The held exchange fails, as a
// silent drive's does, and the presses then go out in their order. A handler that waited would
// hold the test thread until the watchdog let the exchange go.
TEST(WindingControllerWorkers, NoHandlerWaitsForAnExchangeThatHangs) {
  ControllerStation s(true);
  s.SetGrid(9);
  s.link.Fail(FailRule::Write(kLayers).With(DriveFault::NoReply));
  Gate release;
  std::atomic<bool> holding{false};
  // The station's link lets one exchange at a time onto the line (a flush waits for none), so
  // an exchange made on the window's thread would wait for the hanging one.
  const std::thread::id windowThread = std::this_thread::get_id();
  std::atomic<int> onWindowThread{0};
  s.link.SetAfterExchange([&](const Exchange& e) {
    if (e.kind != ExchangeKind::Flush && std::this_thread::get_id() == windowThread) {
      ++onWindowThread;
    }
    if (e.kind == ExchangeKind::Write && !holding.exchange(true)) release.Wait();
  });
  std::atomic<bool> pressed{false};
  std::atomic<bool> watchdogOpened{false};
  std::thread watchdog([&] {
    if (!WaitUntil([&] { return pressed.load(); })) watchdogOpened = true;
    release.Open();
  });

  s.controller.OnRunCoil("12", "2.5");
  ASSERT_TRUE(WaitUntil([&] { return holding.load(); }));
  s.controller.OnDriveTimer();
  s.controller.OnArrowTimer();
  s.controller.OnCycleStart();
  s.controller.OnCycleStop();
  s.controller.OnCycleResume();
  s.controller.OnHome();
  s.controller.OnAutoManual();  // manual: the jog buttons work
  s.controller.JogPress(TRAVERSE_JOG_ID, 10);
  s.controller.JogRelease(TRAVERSE_JOG_ID);
  s.controller.JogPressInDirection(SPINDLE_JOG_ID, 1);
  s.controller.JogRelease(SPINDLE_JOG_ID);
  s.controller.JogDelta(TRAVERSE_JOG_ID, 1);
  s.controller.OnReset();
  s.controller.OnAutoManual();
  pressed = true;
  watchdog.join();
  EXPECT_FALSE(watchdogOpened) << "a handler waited for the hanging exchange";
  EXPECT_EQ(onWindowThread, 0);

  ASSERT_TRUE(s.Settle());
  const Strings writes = s.Writes();
  ASSERT_FALSE(writes.empty());
  EXPECT_EQ(writes.front(), W(kLayers, "+12") + " (failed)");
  // The stop goes out at the transfer's next exchange, and the start touched before it is not
  // written at all; what was touched after the stop follows in its order.
  EXPECT_LT(IndexOf(writes, W(kCycleStop, "+2")), IndexOf(writes, W(kDataReady, "+1")));
  EXPECT_EQ(IndexOf(writes, W(kCycleStart, "+1")), static_cast<std::ptrdiff_t>(writes.size()));
  EXPECT_LT(IndexOf(writes, W(kDataReady, "+1")), IndexOf(writes, W(kCycleResume, "+4")));
  EXPECT_LT(IndexOf(writes, W(kCycleResume, "+4")), IndexOf(writes, W(kHomeCommand, "+1")));
  EXPECT_EQ(s.view.offThreadCalls, 0);
}

}  // namespace
}  // namespace windrel::testing

namespace windrel::testing {
namespace {

// Loading or editing a coil while the drive winds never waits for the line and never reaches
// the drive: the rows streamed are those RUN COIL sent.
TEST(WindingControllerSnapshots, StreamingGoesOnFromTheRecipeRunCoilSent) {
  ControllerStation s(true);
  s.SetGrid(9);
  s.controller.OnRunCoil("12", "2.5");
  ASSERT_TRUE(s.Settle());
  // The operator loads another coil while the drive holds the line.
  Gate release;
  const auto held = s.HoldFirst(release, ExchangeKind::Read, kPolled[0]);
  s.controller.OnDriveTimer();
  ASSERT_TRUE(WaitUntil([&] { return held->load(); }));
  s.SetGrid(9, {}, 70);
  for (int r = 0; r < 9; ++r) s.recipe.RowData[r].Position = 70.0f + static_cast<float>(r);
  s.link.ClearExchanges();
  release.Open();
  ASSERT_TRUE(s.Settle());

  s.link.SetValue(kCurrentRow, "2");
  s.link.ClearExchanges();
  s.controller.OnDriveTimer();
  ASSERT_TRUE(s.Settle());
  const Strings writes = s.Writes();
  for (int r : {4, 5}) {
    const Strings row = ControllerStation::RowInSlot(r);
    EXPECT_NE(std::search(writes.begin(), writes.end(), row.begin(), row.end()), writes.end())
        << "row " << r;
  }
}

// An administrator's Apply in the middle of a RUN COIL transfer: the transfer ends with the
// addresses it began with, and the next job uses the new ones.
TEST(WindingControllerSnapshots, AnApplyDuringATransferCountsFromTheNextJob) {
  ControllerStation s(true);
  s.SetGrid(9);
  Gate release;
  const auto held = s.HoldFirst(release, ExchangeKind::Write, kQueueStart);
  s.controller.OnRunCoil("12", "2.5");
  ASSERT_TRUE(WaitUntil([&] { return held->load(); }));
  // Control 18 (Home) and the data-ready register move elsewhere, as Apply would store them.
  s.setup.ControlData.SetRegister(17, "09.18");
  s.setup.ControlData.SetRegister(16, "09.17");
  s.controller.OnHome();
  release.Open();
  ASSERT_TRUE(s.Settle());

  const Strings writes = s.Writes();
  EXPECT_NE(IndexOf(writes, W(kDataReady, "+1")), static_cast<std::ptrdiff_t>(writes.size()));
  EXPECT_EQ(IndexOf(writes, W("09.17", "+1")), static_cast<std::ptrdiff_t>(writes.size()));
  EXPECT_EQ(writes.back(), W("09.18", "+1"));
}

}  // namespace
}  // namespace windrel::testing
