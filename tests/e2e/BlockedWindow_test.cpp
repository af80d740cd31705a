// The drive's beat with the window's thread blocked: in the worker mode the drive thread keeps
// its own clock, so a window that hangs for two seconds in the middle of a coil (a dialog, a
// slow display server) stops neither the program pulse nor the streaming. In real time, as only
// real time shows two clocks apart.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "WindingStation.h"

namespace windrel::testing {
namespace {

using namespace std::chrono_literals;

class BlockedWindow : public WindingStation {};

TEST_F(BlockedWindow, TheDriveThreadKeepsPollingStreamingAndPulsing) {
  StationOptions options;
  options.workers = true;
  options.testClock = false;
  options.rowTime = 600ms;
  Start(options);
  SetGrid(12);
  controller->StartDriveBeat();
  controller->OnRunCoil("3", "1.5");
  controller->OnCycleStart();
  // The window runs normally until the drive is a few rows in.
  ASSERT_TRUE(TickUntil([&] { return program->Counters().rowsTaken >= 3; }));

  const sim::WindingCounters before = program->Counters();
  // The window's thread hangs: no timer, no posted update, nothing.
  std::this_thread::sleep_for(2s);
  const sim::WindingCounters during = program->Counters();
  // A beat of 500 ms toggles the pulse four times in two seconds; two is the least that shows
  // it went on without the window.
  EXPECT_GE(during.pulseToggles, before.pulseToggles + 2);
  EXPECT_GT(during.rowsTaken, before.rowsTaken);

  ASSERT_TRUE(TickUntil([&] { return station->history.CoilCount == 1; }));
  const sim::WindingCounters after = program->Counters();
  EXPECT_EQ(after.coilsCompleted, 1u);
  EXPECT_EQ(after.staleRows, 0u);
  EXPECT_EQ(after.pulseLosses, 0u);
  EXPECT_TRUE(station->view.messages.empty());
}

}  // namespace
}  // namespace windrel::testing
