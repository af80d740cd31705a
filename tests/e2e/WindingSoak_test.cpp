// The worker mode for a while: twenty coils wound on the simulated drive with commands pressed
// during transfers and ticks, every coil counted exactly once, no row wound stale, and the
// window closed in the middle of the next transfer. On the test clock: the drive thread and the
// line run in real time, the machine and the drive timer in simulated time.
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
  Start({.workers = true});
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
      return station->view.totalCoilCountText == std::to_string(coil);
    })) << "coil "
        << coil << " was not counted";
  }
  // A few more ticks count nothing more.
  const std::size_t counted = TraceSize();
  ASSERT_TRUE(TickUntil([&] { return TraceSize() > counted + 40; }));
  Settle();

  EXPECT_EQ(station->history.TotalCoilCount, COILS);
  EXPECT_EQ(station->history.CoilCount, COILS);
  EXPECT_EQ(station->view.totalCoilCountText, std::to_string(COILS));
  const sim::WindingCounters counters = program->Counters();
  EXPECT_EQ(counters.coilsCompleted, static_cast<unsigned>(COILS));
  EXPECT_EQ(counters.rowsTaken, static_cast<unsigned>(COILS * 6));
  EXPECT_EQ(counters.staleRows, 0u);
  // Four presses a coil, and the start-up transfer's auto mode.
  EXPECT_EQ(counters.modes, static_cast<unsigned>(COILS * 4 + 1));
  EXPECT_EQ(station->view.offThreadCalls, 0);
  EXPECT_TRUE(station->view.messages.empty());

  // Closing in the middle of the next RUN COIL transfer.
  drive->writeDelayMs = 5;
  const int writesBefore = drive->writes;
  controller->OnRunCoil("3", "1.5");
  controller->OnDriveTimer();
  controller->OnHome();
  ASSERT_TRUE(WaitUntil([&] { return drive->writes >= writesBefore + 5; }));
  const std::size_t shown = station->view.log.size();
  controller->Shutdown();
  const std::size_t atClose = TraceSize();
  std::this_thread::sleep_for(50ms);
  station->ui.RunPending();

  EXPECT_EQ(TraceSize(), atClose);
  EXPECT_EQ(station->view.log.size(), shown);
  const Strings writes = LineWrites();
  EXPECT_EQ(std::count(writes.begin(), writes.end(), A(16) + "=+1"), COILS);
  EXPECT_TRUE(controller->Queue().Idle());
  EXPECT_EQ(station->history.TotalCoilCount, COILS);
}

}  // namespace
}  // namespace windrel::testing
