/*
 * Tests the winding program on a WindingFixture, where every register write and every clock step
 * is chosen by the test. A typical test arms the coil with RunCoil, which sends the rows and then
 * control 17. It starts the cycle with CycleStart, then advances time with TickAt or Run. Run also
 * lets the scripted station refill the four-slot row queue. The checks read back the registers the
 * program reports into, the events it records and its counters. With PlainRecipe each row adds ten
 * turns at 600 rpm, so a row lasts one second unless rowTime or timeScale changes that.
 */
#include "WindingProgram.h"

#include <gtest/gtest.h>

#include "WindingFixture.h"

namespace windrel::sim {
namespace {

using namespace sim::testing;

// Adds a combined loop of program and station ticks to the fixture, for tests that need the
// station to keep the queue filled.
class Winding : public WindingFixture {
 protected:
  // Program ticks every 100 ms and a station tick every 500 ms, up to `untilMs`, stopping
  // early when the coil is complete.
  void Run(long long fromMs, long long untilMs) {
    // Both ends of the range are ticked. Because the step is 100 ms, the station acts only on
    // multiples of 500.
    for (long long ms = fromMs; ms <= untilMs; ms += 100) {
      TickAt(ms);
      if (ms % 500 == 0) StationTick();
      // Stops at completion, so the station never sees the coil finish, and events after
      // completion stay exactly as the program left them.
      if (Read(COIL_COMPLETE) == 1) return;
    }
  }
};

// Nine plain rows at one second each, with the station streaming rows four to eight as the current
// row rises.
TEST_F(Winding, ArmedStartWindsEveryRowInTurnAndRaisesCoilComplete) {
  RunCoil(PlainRecipe(9));
  CycleStart();
  EXPECT_EQ(Read(CURRENT_ROW), 0);
  Run(0, 30000);

  EXPECT_EQ(Read(COIL_COMPLETE), 1);
  EXPECT_EQ(Read(CURRENT_ROW), -1) << "an idle program shows no row";
  EXPECT_EQ(RowsTaken(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
  for (const WindingEvent& row : EventsOf(EVENT_ROW)) {
    // Each row is read from slot row % QUEUE_SLOTS, so row 4 comes from slot 0 again.
    EXPECT_EQ(row.slot, row.row % QUEUE_SLOTS);
    EXPECT_FALSE(row.stale) << "row " << row.row;
  }
  // One second a row: the coil ends at nine seconds, and the station saw the rows rise.
  const std::vector<WindingEvent> done = EventsOf(EVENT_COIL_COMPLETE);
  ASSERT_EQ(done.size(), 1u);
  // The coil completes at 9.0 s: nine rows of ten turns at ten turns a second. The event's value
  // is the number of rows wound.
  EXPECT_DOUBLE_EQ(done[0].seconds, 9.0);
  EXPECT_EQ(done[0].value, 9);
  // The last seen row is left out because the station's final look can come after the program has
  // set the current row to -1.
  EXPECT_TRUE(std::is_sorted(seenRows.begin(), seenRows.end() - 1));
  EXPECT_EQ(Read(SPINDLE_POSITION), 900) << "90 turns, reported x10";
  EXPECT_EQ(Read(SPINDLE_SPEED), 0);

  const WindingCounters counters = program->Counters();
  EXPECT_EQ(counters.rowsTaken, 9u);
  EXPECT_EQ(counters.staleRows, 0u);
  EXPECT_EQ(counters.coilsCompleted, 1u);
  EXPECT_EQ(counters.cycleStarts, 1u);
  EXPECT_EQ(counters.dataReady, 1u);
  EXPECT_EQ(program->Snapshot().phase, WindingPhase::Idle);
  EXPECT_FALSE(program->Snapshot().armed) << "a finished coil needs its data again";
}

// At 600 rpm the spindle turns 10 times a second, so at 250 ms it has made 2.5 turns, reported x10
// as 25. The pitch is 0.5 in and a layer has five turns, so a layer covers 2.5 in. After 2.5 turns
// the traverse is at 1.25 in, reported x1000 as 1250. At 750 ms the traverse is on layer 1, coming
// back, and again at 1.25 in. At 1500 ms layer 3 begins at the far end, 2.5 in. Traverse speed is
// 10 turns × 0.5 in × 60 = 300 in/min. It is reported x100 as 30000, and its sign gives the
// direction.
TEST_F(Winding, ReportsSpindleAndTraverseInTheirScales) {
  // Row 0: 600 rpm, pitch 0.5 in, five turns a layer; the traverse turns back after each.
  struct Case {
    long long ms;
    long long speed, position, layer, traverse, traverseSpeed;
  };
  RunCoil(PlainRecipe(2));
  CycleStart();
  for (const Case& c :
       {Case{250, 6000, 25, 0, 1250, 30000}, Case{750, 6000, 75, 1, 1250, -30000},
        Case{1250, 6000, 125, 2, 1250, 30000}, Case{1500, 6000, 150, 3, 2500, -30000}}) {
    TickAt(c.ms);
    EXPECT_EQ(Read(SPINDLE_SPEED), c.speed) << c.ms;
    EXPECT_EQ(Read(SPINDLE_POSITION), c.position) << c.ms;
    EXPECT_EQ(Read(LAYER), c.layer) << c.ms;
    EXPECT_EQ(Read(TRAVERSE_POSITION), c.traverse) << c.ms;
    EXPECT_EQ(Read(TRAVERSE_SPEED), c.traverseSpeed) << c.ms;
  }
}

// A slot write made while that slot's row is still running does not count toward the next row from
// that slot. So row 4's slot shows zero fresh fields, even though Cycle Start wrote slot 0.
TEST_F(Winding, ARowFromASlotNotRefilledIsCountedStale) {
  // The station fills the first four slots and never streams. Cycle Start's refill of slot 0
  // comes while row 0 runs from it, so it cannot be row 4: row 4 is stale too.
  RunCoil(PlainRecipe(6));
  CycleStart();
  // Slot 1 gets row 5 only in part: three of five fields, while row 2 runs.
  TickAt(2500);
  // Only three of the five fields of row 5 reach slot 1, so the stale event records 3 fields
  // written.
  SendRow(5, PlainRow(5), 3);
  // Without station ticks nothing else is sent. The six rows end at 6 s, well before 8000 ms.
  for (long long ms = 2600; ms <= 8000; ms += 100) TickAt(ms);

  // A stale row is still wound from whatever its slot holds, and is reported both as a stale event
  // and in the counter.
  EXPECT_EQ(Read(COIL_COMPLETE), 1) << "stale rows are wound all the same";
  const std::vector<WindingEvent> stale = EventsOf(EVENT_STALE_ROW);
  ASSERT_EQ(stale.size(), 2u);
  EXPECT_EQ(stale[0].row, 4);
  EXPECT_EQ(stale[0].slot, 0);
  EXPECT_EQ(stale[0].written, 0);
  EXPECT_EQ(stale[1].row, 5);
  EXPECT_EQ(stale[1].slot, 1);
  EXPECT_EQ(stale[1].written, 3);
  EXPECT_EQ(program->Counters().staleRows, 2u);
  EXPECT_EQ(program->Counters().rowsTaken, 6u);
}

// With rowTime at 40 ms each row lasts 40 ms regardless of its turns. A single tick that covers
// several rows must still take each row in order, at the time the row before it ended.
TEST_F(Winding, RowsShorterThanATickAreEachTakenInOrder) {
  WindingOptions options;
  options.rowTime = std::chrono::milliseconds{40};
  Make(options);
  RunCoil(PlainRecipe(9));
  CycleStart();
  // 130 ms / 40 ms gives three whole rows, with row 3 a quarter done.
  TickAt(130);  // rows 0..2 done, row 3 running
  EXPECT_EQ(Read(CURRENT_ROW), 3);
  EXPECT_EQ(RowsTaken(), (std::vector<int>{0, 1, 2, 3}));
  TickAt(1000);
  EXPECT_EQ(Read(COIL_COMPLETE), 1);
  EXPECT_EQ(RowsTaken(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
  const std::vector<WindingEvent> rows = EventsOf(EVENT_ROW);
  // Row 4 starts at 4 × 40 ms = 0.16 s, not at the 130 ms or 1000 ms tick that took it.
  EXPECT_NEAR(rows[4].seconds, 0.16, 1e-6) << "each row is taken when the one before ends";
  EXPECT_EQ(program->Counters().staleRows, 5u) << "rows 4 to 8 were never sent";
}

// Value 2 in the stop register holds the cycle, and value 4 in the resume register continues it.
TEST_F(Winding, StopHoldsAndResumeGoesOnWithTheSameRow) {
  RunCoil(PlainRecipe(9));
  CycleStart();
  // At 2500 ms row 2 is half done: 25 turns, shown as 250.
  Run(0, 2500);  // row 2, half done
  Write(CYCLE_STOP, 2);
  EXPECT_EQ(program->Snapshot().phase, WindingPhase::Held);
  TickAt(2600);
  EXPECT_EQ(Read(SPINDLE_SPEED), 0);
  EXPECT_EQ(Read(TRAVERSE_SPEED), 0);
  const long long held = Read(SPINDLE_POSITION);
  EXPECT_EQ(held, 250);
  TickAt(5000);
  EXPECT_EQ(Read(SPINDLE_POSITION), held) << "a held machine stands still";
  EXPECT_EQ(Read(CURRENT_ROW), 2);

  // Writes happen at the fixture's clock, which is set to 5000 ms here, so the hold lasts exactly
  // 2.5 s.
  ClockAt(5000);
  Write(CYCLE_RESUME, 4);
  EXPECT_EQ(program->Snapshot().phase, WindingPhase::Winding);
  Run(5000, 30000);
  EXPECT_EQ(Read(COIL_COMPLETE), 1);
  EXPECT_EQ(RowsTaken(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}))
      << "the held row goes on, it is not taken again";
  EXPECT_EQ(Read(SPINDLE_POSITION), 900);
  // 9 s of winding plus the 2.5 s hold gives 11.5 s.
  EXPECT_DOUBLE_EQ(EventsOf(EVENT_COIL_COMPLETE).at(0).seconds, 11.5);
  EXPECT_EQ(program->Counters().staleRows, 0u);
}

// A current row written during the hold is where the resume picks up. Row 3 is skipped, and row 4
// is taken from slot 0, where the station streamed it while row 1 ran.
TEST_F(Winding, ResumeStartsFromTheRowTheStationWrote) {
  RunCoil(PlainRecipe(9));
  CycleStart();
  Run(0, 2500);
  Write(CYCLE_STOP, 2);
  Write(CURRENT_ROW, 4);  // row 4 is in slot 0 already, streamed at row 1
  Write(CYCLE_RESUME, 4);
  EXPECT_EQ(Read(CURRENT_ROW), 4);
  EXPECT_EQ(RowsTaken(), (std::vector<int>{0, 1, 2, 4}));
  EXPECT_EQ(program->Counters().staleRows, 0u);
}

// A row whose position field is negative (StopRow writes -10) is a stop line. The program holds on
// it without winding it, and flags the hold as being at a stop line.
TEST_F(Winding, AStopLineHoldsUntilResumedAndTheCoilThenCompletes) {
  std::vector<SentRow> rows = PlainRecipe(9);
  rows[5] = StopRow();
  RunCoil(rows);
  CycleStart();
  Run(0, 8000);
  EXPECT_EQ(Read(CURRENT_ROW), 5);
  EXPECT_EQ(Read(COIL_COMPLETE), 0);
  const WindingSnapshot held = program->Snapshot();
  EXPECT_EQ(held.phase, WindingPhase::Held);
  EXPECT_TRUE(held.heldAtStopLine);
  ASSERT_EQ(EventsOf(EVENT_STOP_LINE).size(), 1u);
  EXPECT_EQ(EventsOf(EVENT_STOP_LINE)[0].row, 5);
  // Rows 0 to 4 take one second each, so the stop line is reached at 5.0 s.
  EXPECT_DOUBLE_EQ(EventsOf(EVENT_STOP_LINE)[0].seconds, 5.0);

  // The station's Cycle Resume: the stop row into the current-row register, then "+4".
  Write(CURRENT_ROW, 5);
  Write(CYCLE_RESUME, 4);
  // Resuming from a stop line moves past it: the current row written is 5, and winding goes on
  // with row 6.
  EXPECT_EQ(Read(CURRENT_ROW), 6);
  Run(8000, 30000);
  EXPECT_EQ(Read(COIL_COMPLETE), 1);
  EXPECT_EQ(RowsTaken(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(program->Counters().staleRows, 0u);
  EXPECT_EQ(program->Counters().stopLines, 1u);
}

// Every command register reads zero after the program sees a write to it, whether or not the
// command was carried out. The mode register keeps its value.
TEST_F(Winding, CommandRegistersAreClearedAfterUse) {
  struct Case {
    const char* parameter;
    long long value;
  };
  RunCoil(PlainRecipe(9));
  // Acted on or not, every command is consumed: start, stop, resume while running, home
  // while running, data ready, an unknown value.
  for (const Case& c : {Case{CYCLE_START, 1}, Case{CYCLE_RESUME, 4}, Case{HOME, 1},
                        Case{CYCLE_STOP, 2}, Case{DATA_READY, 1}, Case{CYCLE_START, 3}}) {
    Write(c.parameter, c.value);
    EXPECT_EQ(Read(c.parameter), 0) << c.parameter << " = " << c.value;
  }
  Write(MODE, 1);
  EXPECT_EQ(Read(MODE), 1) << "the mode is a setting, not a command";

  const WindingCounters counters = program->Counters();
  EXPECT_EQ(counters.cycleStarts, 1u);
  EXPECT_EQ(counters.cycleResumes, 1u);
  EXPECT_EQ(counters.homes, 1u);
  EXPECT_EQ(counters.cycleStops, 1u);
  // Two data-ready commands: the one RunCoil sends and the one in the loop.
  EXPECT_EQ(counters.dataReady, 2u);
  EXPECT_EQ(counters.modes, 1u);
  EXPECT_EQ(counters.unknownCommands, 1u);
  EXPECT_EQ(counters.refusedCommands, 3u) << "resume and home while running, and the 3";
}

// Stop and resume share Cycle Start's register here. Values 1, 2 and 4 choose start, stop and
// resume.
TEST_F(Winding, CommandsSharingOneRegisterAreToldApartByValue) {
  std::array<std::string, ASSOCIATION_COUNT> addresses = MachineAddresses();
  addresses[6] = addresses[7] = addresses[5];  // stop and resume in Cycle Start's register
  WindingRegisters registers;
  ASSERT_TRUE(ResolveWindingRegisters(addresses, registers));
  // A new program replaces the fixture's one on the same table, so it needs its own clock and
  // OnStart before any writes.
  program =
      std::make_shared<WindingProgram>(registers, WindingOptions{.clock = [this] { return now; }});
  program->OnStart(*table, now);
  RunCoil(PlainRecipe(9));
  Write(CYCLE_START, 1);
  EXPECT_EQ(program->Snapshot().phase, WindingPhase::Winding);
  Write(CYCLE_START, 2);
  EXPECT_EQ(program->Snapshot().phase, WindingPhase::Held);
  Write(CYCLE_START, 4);
  EXPECT_EQ(program->Snapshot().phase, WindingPhase::Winding);
  EXPECT_EQ(Read(CYCLE_START), 0);
}

// A start without control 17 is refused, and the reason names control 17. Winding a coil uses up
// the data: the next start is refused until control 17 is sent again.
TEST_F(Winding, StartNeedsTheDataInPlaceEveryCoil) {
  Write(ROW_COUNT, 9);
  Write(CYCLE_START, 1);
  EXPECT_EQ(program->Snapshot().phase, WindingPhase::Idle);
  EXPECT_EQ(Read(CURRENT_ROW), -1);
  std::vector<WindingEvent> commands = EventsOf(EVENT_COMMAND);
  ASSERT_FALSE(commands.empty());
  EXPECT_FALSE(commands.back().acted);
  EXPECT_NE(commands.back().reason.find("control 17"), std::string::npos);

  RunCoil(PlainRecipe(2));
  CycleStart();
  Run(0, 5000);
  ASSERT_EQ(Read(COIL_COMPLETE), 1);
  // COIL_COMPLETE is cleared as a station would clear it; this does not rearm the program.
  Write(COIL_COMPLETE, 0);
  Write(CYCLE_START, 1);
  EXPECT_EQ(program->Snapshot().phase, WindingPhase::Idle) << "the last coil's data was used up";
  EXPECT_EQ(program->Counters().coilsCompleted, 1u);
}

// After 2000 ms the coil has made 20 turns, which is four layers, so the traverse has gone there
// and back twice and is at 0.
TEST_F(Winding, HomeMovesTheTraverseToTheHomePosition) {
  RunCoil(PlainRecipe(9));
  CycleStart();
  Run(0, 2000);
  Write(HOME, 1);
  EXPECT_FALSE(program->Snapshot().homing) << "no homing while the cycle runs";
  Write(CYCLE_STOP, 2);
  ASSERT_EQ(Read(TRAVERSE_POSITION), 0) << "two whole layers there and back";

  // Positions are x1000, so 2500 is 2.5 in. Homing starts at the write, at 2000 ms.
  Write(HOME_POSITION, 2500);  // 2.5 in
  Write(HOME, 1);
  EXPECT_TRUE(program->Snapshot().homing);
  // At 60 in/min (shown x100 as 6000) the traverse reaches 1.0 in one second later. It reaches 2.5
  // in at 4.5 s, and then its speed shows zero.
  TickAt(3000);  // 60 in/min: one inch a second
  EXPECT_EQ(Read(TRAVERSE_POSITION), 1000);
  EXPECT_EQ(Read(TRAVERSE_SPEED), 6000);
  TickAt(6000);
  EXPECT_EQ(Read(TRAVERSE_POSITION), 2500);
  EXPECT_EQ(Read(TRAVERSE_SPEED), 0);
  ASSERT_EQ(EventsOf(EVENT_HOME_DONE).size(), 1u);
  EXPECT_DOUBLE_EQ(EventsOf(EVENT_HOME_DONE)[0].seconds, 4.5);
}

// Bits 01.23 and 01.24 jog the traverse forward and back at 30 in/min, within the traverse limits.
// 01.25 turns the spindle at 60 rpm. These bits act only when the mode register is 1, and 01.26 is
// refused in auto mode with a reason.
TEST_F(Winding, JogBitsMoveTheAxesInManualModeOnly) {
  Write(TRAVERSE_MIN, 0);
  Write(TRAVERSE_MAX, 1000);  // one inch of travel
  Write("01.23", 1);
  TickAt(1000);
  EXPECT_EQ(Read(TRAVERSE_POSITION), 0) << "auto mode does not jog";
  Write("01.23", 0);

  Write(MODE, 1);
  Write("01.23", 1);
  TickAt(2000);  // 30 in/min: half an inch a second
  Write("01.23", 0);
  EXPECT_EQ(Read(TRAVERSE_POSITION), 500);
  Write("01.23", 1);
  TickAt(5000);
  // Three seconds forward from 0.5 in would reach 2.0 in, but the traverse stops at the 1.0 in
  // maximum, and its speed reads zero there.
  EXPECT_EQ(Read(TRAVERSE_POSITION), 1000) << "stops at the traverse maximum";
  EXPECT_EQ(Read(TRAVERSE_SPEED), 0);
  Write("01.23", 0);
  Write("01.24", 1);
  TickAt(5500);
  Write("01.24", 0);
  // Half a second back at 0.5 in/s goes from 1000 to 750.
  EXPECT_EQ(Read(TRAVERSE_POSITION), 750);
  Write("01.25", 1);
  TickAt(6500);
  // 60 rpm is reported x10 as 600. One second of it is one turn, shown as 10.
  EXPECT_EQ(Read(SPINDLE_SPEED), 600);
  Write("01.25", 0);
  EXPECT_EQ(Read(SPINDLE_POSITION), 10) << "60 rpm for a second";

  Write(MODE, 0);
  Write("01.26", 1);
  TickAt(8000);
  EXPECT_EQ(Read(SPINDLE_POSITION), 10);
  const std::vector<WindingEvent> commands = EventsOf(EVENT_COMMAND);
  EXPECT_FALSE(commands.back().acted);
  EXPECT_EQ(commands.back().reason, "not in manual mode");
}

// OnControl takes the control-channel words. "error N" writes N to the error register and records
// an error event. Malformed arguments give a reply with ok false and leave the register unchanged.
// A word the program does not handle gives no reply at all.
TEST_F(Winding, ErrorCodeFromTheControlChannel) {
  EXPECT_EQ(program->OnControl(*table, {"error", "3"})->text, "ok");
  EXPECT_EQ(Read(ERROR_REGISTER), 3);
  ASSERT_EQ(EventsOf(EVENT_ERROR).size(), 1u);
  EXPECT_EQ(EventsOf(EVENT_ERROR)[0].value, 3);

  for (const std::vector<std::string_view>& bad : {std::vector<std::string_view>{"error"},
                                                   {"error", "three"},
                                                   {"error", "3", "4"},
                                                   {"error", "99999999999"}}) {
    const std::optional<ProgramReply> reply = program->OnControl(*table, bad);
    ASSERT_TRUE(reply);
    EXPECT_FALSE(reply->ok);
  }
  EXPECT_EQ(Read(ERROR_REGISTER), 3);
  EXPECT_FALSE(program->OnControl(*table, {"fly"})) << "not the program's command";
  EXPECT_NE(program->OnControl(*table, {"counters"})->text.find("\"stale_rows\": 0"),
            std::string::npos);
}

// The station toggles the pulse register every 500 ms from 0 to 3000 ms: seven writes, each a
// change, with the first going from 0 to 1.
TEST_F(Winding, AStationThatStopsPulsingIsNoticed) {
  for (long long ms = 0; ms <= 3000; ms += 500) {
    ClockAt(ms);
    Write(PULSE, (ms / 500 + 1) % 2);
    TickAt(ms);
  }
  EXPECT_EQ(program->Counters().pulseToggles, 7u);
  EXPECT_TRUE(EventsOf(EVENT_PULSE_LOST).empty());
  // The pulse is reported lost once 2000 ms pass without a toggle. At 4900 ms only 1900 ms have
  // passed; at 5000 ms it is 2000, the event's value.
  TickAt(4900);
  EXPECT_TRUE(EventsOf(EVENT_PULSE_LOST).empty());
  TickAt(5000);
  // A later tick while the pulse is still lost adds no second event.
  TickAt(9000);
  ASSERT_EQ(EventsOf(EVENT_PULSE_LOST).size(), 1u) << "noticed once";
  EXPECT_EQ(EventsOf(EVENT_PULSE_LOST)[0].value, 2000);
  ClockAt(9500);
  // The toggle at 9500 ms ends the loss. The event's value is the 6500 ms since the last toggle at
  // 3000 ms.
  Write(PULSE, 0);
  ASSERT_EQ(EventsOf(EVENT_PULSE_BACK).size(), 1u);
  EXPECT_EQ(EventsOf(EVENT_PULSE_BACK)[0].value, 6500);
  EXPECT_EQ(program->Counters().pulseLosses, 1u);
}

// timeScale 0.05 shortens each one-second row to 50 ms, so nine rows end at 0.45 s. The station
// ticks every 10 ms to stay ahead.
TEST_F(Winding, TimeScaleWindsFaster) {
  WindingOptions options;
  options.timeScale = 0.05;
  Make(options);
  RunCoil(PlainRecipe(9));
  CycleStart();
  for (long long ms = 0; ms <= 1000; ms += 10) {
    TickAt(ms);
    StationTick();
  }
  EXPECT_EQ(Read(COIL_COMPLETE), 1);
  EXPECT_NEAR(EventsOf(EVENT_COIL_COMPLETE).at(0).seconds, 0.45, 1e-6);
  EXPECT_EQ(program->Counters().staleRows, 0u);
  EXPECT_EQ(Read(SPINDLE_POSITION), 900);
}

}  // namespace
}  // namespace windrel::sim
