// A row that the drive refused while the coil starts: RUN COIL's copy or Cycle Start's second
// copy of a row lost to a NAK is still wound from what the station sent, never from what the
// slot held before. On the test clock, so that "before the next tick" is a point the test
// chooses rather than a race with the drive.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "WindingStation.h"

namespace windrel::testing {
namespace {

using namespace std::chrono_literals;

constexpr int ROWS = 6;

using RefusedRowZero = WindingStation;

// The drive takes row 0 from its slot the moment it starts. A RUN COIL whose row 0 the drive
// refused, with Cycle Start pressed before any tick could deliver it again, still winds row 0
// from what the station sent, not from the previous coil's row 4 left in the slot.
TEST_F(RefusedRowZero, RowZeroThatRunCoilLostIsInItsSlotBeforeTheDriveStarts) {
  Start({.workers = true});
  controller->StartupTransfer();
  SetGrid(ROWS);
  for (int coil = 1; coil <= 2; ++coil) {
    // The first coil leaves its row 4 in slot 0; the second one's RUN COIL cannot write row 0.
    const sim::ParameterId queueStart{4, 90};
    if (coil == 2) simulator->InjectFault({sim::FaultKind::Nak, 1, queueStart});
    controller->OnRunCoil("3", "1.5");
    controller->Queue().WaitIdle();
    simulator->ClearFaults();
    controller->OnCycleStart();
    ASSERT_TRUE(
        TickUntil([&] { return station->view.totalCoilCountText == std::to_string(coil); }));
  }
  Settle();

  EXPECT_EQ(program->Counters().coilsCompleted, 2u);
  EXPECT_EQ(program->Counters().rowsTaken, static_cast<unsigned>(2 * ROWS));
  EXPECT_EQ(program->Counters().staleRows, 0u);
  EXPECT_TRUE(station->view.messages.empty()) << station->view.messages.front();
  EXPECT_GT(station->counting.Failed(DriveFault::NegativeAcknowledge), 0u);
}

// RUN COIL put rows 0 to 3 in their slots; Cycle Start sends them again after its start
// command. When the drive refuses that second copy of a row and is past the row before the next
// tick, the row was still in its slot from RUN COIL: nothing was wound from old data, and the
// operator is not told so.
struct RefusedRefill {
  const char* name;
  sim::ParameterId slot;  // the first field of the refused row's slot
  int driveRowBeforeTick;
};

class CycleStartRefill : public WindingStation,
                         public ::testing::WithParamInterface<RefusedRefill> {};

TEST_P(CycleStartRefill, RowsRunCoilPlacedStayPlacedWhenTheRefillIsRefused) {
  Start({.workers = true, .rowTime = 300ms});
  controller->StartupTransfer();
  SetGrid(ROWS);
  controller->OnRunCoil("3", "1.5");
  controller->Queue().WaitIdle();
  simulator->InjectFault({sim::FaultKind::Nak, 1, GetParam().slot});
  controller->OnCycleStart();
  controller->Queue().WaitIdle();
  simulator->ClearFaults();
  ASSERT_TRUE(MachineRunsUntil(
      [&] { return program->Snapshot().currentRow >= GetParam().driveRowBeforeTick; }));
  ASSERT_TRUE(TickUntil([&] { return station->view.totalCoilCountText == "1"; }));
  Settle();

  EXPECT_GT(station->counting.Failed(DriveFault::NegativeAcknowledge), 0u);
  EXPECT_EQ(program->Counters().rowsTaken, static_cast<unsigned>(ROWS));
  EXPECT_EQ(program->Counters().staleRows, 0u);
  EXPECT_TRUE(station->view.messages.empty()) << station->view.messages.front();
}

INSTANTIATE_TEST_SUITE_P(Rows, CycleStartRefill,
                         ::testing::Values(RefusedRefill{"RowZero", {4, 90}, 1},
                                           RefusedRefill{"RowOne", {4, 95}, 2}),
                         [](const auto& c) { return std::string(c.param.name); });

}  // namespace
}  // namespace windrel::testing
