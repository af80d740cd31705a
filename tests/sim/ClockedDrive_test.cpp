// The simulated drive on a clock the test moves: the winding program's time is the test's, the
// simulator's thread leaves the ticking to whoever moves the clock, and the line itself runs
// unpaced. A coil is then wound at exactly the simulated times, however slow the line.
#include <gtest/gtest.h>

#include "ManualClock.h"
#include "WindingLineFixture.h"

namespace windrel::sim {
namespace {

using namespace sim::testing;
using namespace std::chrono_literals;

class ClockedDrive : public WindingLineFixture {
 protected:
  void SetUp() override {
    WindingOptions winding;
    winding.rowTime = 1s;
    winding.clock = [this] { return clock.Now(); };
    SimulatorOptions options = NoPacing();
    options.programClock = [this] { return clock.Now(); };
    StartWinding(winding, options);
  }

  // RUN COIL and Cycle Start of `rows` rows, the first four queued.
  void StartCoil(int rows) {
    rows_ = rows;
    Write(ROW_COUNT, rows);
    Write(CURRENT_ROW, 0);
    for (sent_ = 0; sent_ < QUEUE_SLOTS && sent_ < rows; ++sent_) SendRow(sent_, PlainRow(sent_));
    Write(DATA_READY, 1);
    Write(CYCLE_START, 1);
  }

  // The clock moves on by `by`, the program ticks there, and the station keeps the queue
  // three rows ahead of the row it reads.
  void Tick(std::chrono::milliseconds by) {
    clock.Advance(by);
    sim->TickProgram();
    const long long current = Read(CURRENT_ROW);
    for (; current >= 0 && sent_ <= current + 3 && sent_ < rows_; ++sent_)
      SendRow(sent_, PlainRow(sent_));
  }

  std::vector<WindingEvent> EventsOf(const std::string& kind) const {
    std::vector<WindingEvent> found;
    for (const WindingEvent& e : program->Events()) {
      if (e.kind == kind) found.push_back(e);
    }
    return found;
  }

  rig::ManualClock clock;
  int rows_ = 0;
  int sent_ = 0;
};

TEST_F(ClockedDrive, TheMachineStandsStillUntilTheClockMovesAndThenWindsOnItsTimes) {
  StartCoil(9);
  // Exchanges take real time, the clock does not move: neither does the machine.
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(Read(CURRENT_ROW), 0);
    EXPECT_EQ(Read(SPINDLE_POSITION), 0);
  }

  clock.Advance(2500ms);
  sim->TickProgram();
  EXPECT_EQ(Read(CURRENT_ROW), 2);
  EXPECT_EQ(Read(SPINDLE_POSITION), 250) << "two rows of 10 turns and half of the third, x10";

  for (int tick = 0; tick < 40 && Read(COIL_COMPLETE) != 1; ++tick) Tick(500ms);
  ASSERT_EQ(Read(COIL_COMPLETE), 1);
  // Every row began on the second of the simulated clock that it was due.
  const std::vector<WindingEvent> rows = EventsOf(EVENT_ROW);
  ASSERT_EQ(rows.size(), 9u);
  for (const WindingEvent& row : rows) {
    EXPECT_DOUBLE_EQ(row.seconds, row.row) << "row " << row.row;
    EXPECT_FALSE(row.stale) << "row " << row.row;
  }
  const std::vector<WindingEvent> done = EventsOf(EVENT_COIL_COMPLETE);
  ASSERT_EQ(done.size(), 1u);
  EXPECT_DOUBLE_EQ(done[0].seconds, 9.0);
}

// A write moves the machine to the clock's time before it acts, even when no tick came since
// the clock moved: Cycle Stop holds the machine where the clock says it is.
TEST_F(ClockedDrive, AWriteActsAtTheClocksTime) {
  StartCoil(9);
  clock.Advance(1250ms);
  Write(CYCLE_STOP, 2);

  const std::vector<WindingEvent> stops = EventsOf(EVENT_COMMAND);
  ASSERT_FALSE(stops.empty());
  EXPECT_EQ(stops.back().command, COMMAND_CYCLE_STOP);
  EXPECT_TRUE(stops.back().acted);
  EXPECT_DOUBLE_EQ(stops.back().seconds, 1.25);
  EXPECT_EQ(Read(CURRENT_ROW), 1);
  EXPECT_EQ(Read(SPINDLE_POSITION), 125);

  clock.Advance(5s);
  sim->TickProgram();
  EXPECT_EQ(program->Snapshot().phase, WindingPhase::Held);
  EXPECT_EQ(Read(SPINDLE_POSITION), 125) << "a held machine does not move";
}

}  // namespace
}  // namespace windrel::sim
