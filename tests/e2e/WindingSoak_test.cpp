// The worker mode for a while: twenty coils wound on the simulated drive with commands pressed
// during transfers and ticks, every coil counted exactly once, no row wound stale, and the
// window closed in the middle of the next transfer.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "WindingStation.h"

namespace windrel::testing {
namespace {

using namespace std::chrono_literals;

using WindingSoak = WindingStation;

TEST_F(WindingSoak, TwentyCoilsInWorkerModeThenClosingDuringATransfer) {
  constexpr int COILS = 20;
  // Rows long against a tick, so that a slow machine (or a sanitizer) still keeps up.
  Start({.workers = true, .rowTime = 120ms, .tickPeriod = 25ms});
  controller->StartupTransfer();
  SetGrid(6);

  for (int coil = 1; coil <= COILS; ++coil) {
    controller->OnRunCoil("3", "1.5");
    // Pressed while the transfer runs, and a tick that queues behind it.
    controller->OnHome();
    controller->OnAutoManual();
    controller->OnDriveTimer();
    controller->OnAutoManual();
    controller->OnCycleStart();
    bool pressedWhileWinding = false;
    ASSERT_TRUE(TickUntil([&] {
      if (!pressedWhileWinding && program->Snapshot().currentRow >= 2) {
        controller->OnHome();
        controller->OnAutoManual();
        controller->OnAutoManual();
        pressedWhileWinding = true;
      }
      return view.totalCoilCountText == std::to_string(coil);
    })) << "coil "
        << coil << " was not counted";
  }
  // A few more ticks count nothing more.
  const std::size_t counted = TraceSize();
  ASSERT_TRUE(TickUntil([&] { return TraceSize() > counted + 40; }));
  Settle();

  EXPECT_EQ(history.TotalCoilCount, COILS);
  EXPECT_EQ(history.CoilCount, COILS);
  EXPECT_EQ(view.totalCoilCountText, std::to_string(COILS));
  const sim::WindingCounters counters = program->Counters();
  EXPECT_EQ(counters.coilsCompleted, static_cast<unsigned>(COILS));
  EXPECT_EQ(counters.rowsTaken, static_cast<unsigned>(COILS * 6));
  EXPECT_EQ(counters.staleRows, 0u);
  // Four presses a coil, and the start-up transfer's auto mode.
  EXPECT_EQ(counters.modes, static_cast<unsigned>(COILS * 4 + 1));
  EXPECT_EQ(view.offThreadCalls, 0);
  EXPECT_TRUE(view.messages.empty());

  // Closing in the middle of the next RUN COIL transfer.
  drive->writeDelayMs = 5;
  const int writesBefore = drive->writes;
  controller->OnRunCoil("3", "1.5");
  controller->OnDriveTimer();
  controller->OnHome();
  ASSERT_TRUE(WaitUntil([&] { return drive->writes >= writesBefore + 5; }));
  const std::size_t shown = view.log.size();
  controller->Shutdown();
  const std::size_t atClose = TraceSize();
  std::this_thread::sleep_for(50ms);
  ui.RunPending();

  EXPECT_EQ(TraceSize(), atClose);
  EXPECT_EQ(view.log.size(), shown);
  const Strings writes = LineWrites();
  EXPECT_EQ(std::count(writes.begin(), writes.end(), A(16) + "=+1"), COILS);
  EXPECT_TRUE(controller->Queue().Idle());
  EXPECT_EQ(history.TotalCoilCount, COILS);
}

}  // namespace
}  // namespace windrel::testing
