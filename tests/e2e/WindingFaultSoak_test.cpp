// The worker mode on a faulty line: twenty coils wound on the simulated drive while it drops,
// refuses, garbles, cuts short or delays one exchange every second and a half, and while its
// device goes away once in the middle of a coil and comes back behind the same link. Every coil
// is counted exactly once, every row reaches its slot before the drive takes it, and nothing
// hangs.
//
// This is the station's one winding test in real time, kept because only real time shows that
// the parts' own clocks fit together: the machine's rows, the drive timer, the line's time-outs
// and late replies, and the port's reopening. Every other winding test runs on the test clock.
//
// Time runs fast for the machine (rows of 400 ms, the drive timer every 50 ms, the port trying
// a vanished device again every 200 ms) but not for the line: its time-outs and the late
// replies are the real ones, so a fault costs the station as long as on a real line. The rows
// are long enough that neither one fault nor the device's absence with its reopening (up to
// half a second, and longer on a loaded machine under a sanitizer) makes the drive wait for a
// row: the queue is three rows ahead, so the first row that the device's absence keeps from
// the drive is needed about three rows (1.2 s) later. The operator presses RUN COIL and Cycle
// Start again when the machine did not start because the line lost one of their commands, as
// someone standing at the machine would.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "FaultRotation.h"
#include "WindingStation.h"

namespace windrel::testing {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

class WindingFaultSoak : public WindingStation {
 protected:
  static constexpr int COILS = 20;
  static constexpr int ROWS = 6;
  static constexpr int VANISHING_COIL = 11;

  // The operator's two presses for one coil.
  void PressRunCoilAndCycleStart() {
    controller->OnRunCoil("3", "1.5");
    controller->OnCycleStart();
    pressed_ = Clock::now();
  }

  // The machine stands although its coil is not done, nothing the station does is still on its
  // way to the drive, and the operator has given it a moment: a command did not arrive.
  bool MachineDidNotStart(int coil) const {
    const sim::WindingSnapshot machine = program->Snapshot();
    return machine.phase == sim::WindingPhase::Idle &&
           program->Counters().coilsCompleted < static_cast<unsigned>(coil) &&
           controller->Queue().Idle() && Clock::now() - pressed_ > 1s;
  }

  Clock::time_point pressed_;
};

TEST_F(WindingFaultSoak, TwentyCoilsInWorkerModeOnALineThatLosesAnExchangeEverySecondAndAHalf) {
  Start({.workers = true,
         .rowTime = 400ms,
         .testClock = false,
         .tickPeriod = 50ms,
         .followDevice = true,
         .reopenInterval = 200ms});
  controller->StartupTransfer();
  SetGrid(ROWS);

  sim::FaultRotation faults(1500ms, Clock::now());
  bool vanished = false;
  int pressedAgain = 0;
  for (int coil = 1; coil <= COILS; ++coil) {
    PressRunCoilAndCycleStart();
    ASSERT_TRUE(TickUntil([&] {
      if (const auto fault = faults.Due(Clock::now())) simulator->InjectFault(*fault);
      if (coil == VANISHING_COIL && !vanished && program->Snapshot().currentRow >= 2) {
        simulator->Vanish(250ms);
        vanished = true;
      }
      if (MachineDidNotStart(coil)) {
        PressRunCoilAndCycleStart();
        ++pressedAgain;
      }
      return station->view.totalCoilCountText == std::to_string(coil);
    })) << "coil "
        << coil << " was not counted; the drive completed " << program->Counters().coilsCompleted;
  }
  // The line recovers from the last fault, and more ticks count nothing more.
  const unsigned toggles = program->Counters().pulseToggles;
  ASSERT_TRUE(TickUntil([&] { return program->Counters().pulseToggles > toggles + 20; }));
  Settle();
  std::printf(
      "%zu faults injected, RUN COIL and Cycle Start pressed again %d times, %zu "
      "commands told as not acknowledged\n",
      faults.Issued(), pressedAgain, station->view.messages.size());

  EXPECT_EQ(station->history.TotalCoilCount, COILS);
  EXPECT_EQ(station->history.CoilCount, COILS);
  EXPECT_EQ(station->view.totalCoilCountText, std::to_string(COILS));
  const sim::WindingCounters counters = program->Counters();
  EXPECT_EQ(counters.coilsCompleted, static_cast<unsigned>(COILS));
  EXPECT_EQ(EventsOf(sim::EVENT_COIL_COMPLETE).size(), static_cast<std::size_t>(COILS));
  EXPECT_EQ(counters.rowsTaken, static_cast<unsigned>(COILS * ROWS));
  EXPECT_EQ(counters.staleRows, 0u);
  for (const sim::WindingEvent& stale : EventsOf(sim::EVENT_STALE_ROW)) {
    ADD_FAILURE() << "row " << stale.row << " taken from slot " << stale.slot << " at "
                  << stale.seconds << " s with " << stale.written << " of 5 fields written";
  }
  // A command whose write the line lost or refused is told to the operator; nothing else is.
  for (const std::string& message : station->view.messages) {
    EXPECT_TRUE(message.find(" did not take effect (") != std::string::npos ||
                message.find(" may not have reached the drive (") != std::string::npos)
        << message;
  }
  EXPECT_EQ(station->view.offThreadCalls, 0);

  // The faults reached the station as the faults they were, and the device did go away.
  EXPECT_TRUE(vanished);
  EXPECT_GE(simulator->DeviceGeneration(), 2u);
  for (const DriveFault fault :
       {DriveFault::NoReply, DriveFault::NegativeAcknowledge, DriveFault::WrongEcho,
        DriveFault::BadBlockCheck, DriveFault::BadReply, DriveFault::PortNotOpen}) {
    EXPECT_GT(station->counting.Failed(fault), 0u) << DescribeDriveFault(fault);
  }
  EXPECT_GE(faults.Issued(), static_cast<std::size_t>(COILS));
}

// The same line with an operator who knows only the window: every message is read and closed,
// and a button the station gives back is touched again; nothing else. A lost Cycle Start must
// therefore be decided by the station (the drive shows a row, or the buttons come back), never
// left as "may not have reached" with the buttons showing a machine that is not winding.
TEST_F(WindingFaultSoak, EightCoilsWithAnOperatorWhoOnlyKnowsTheWindow) {
  constexpr int CAREFUL_COILS = 8;
  constexpr int PULLED_COIL = 4;
  // Rows long enough that the queue's three rows ahead outlast the adapter's absence and its
  // reopening: a row wound stale then is the station's fault, not the line's.
  Start({.workers = true,
         .rowTime = 800ms,
         .testClock = false,
         .tickPeriod = 50ms,
         .followDevice = true,
         .reopenInterval = 200ms});
  controller->StartupTransfer();
  SetGrid(ROWS);

  // Cycle Start itself is lost on the way for one coil (the drive never hears it, and its
  // command register does not answer either) and its answer for another (the drive starts).
  constexpr int START_LOST_COIL = 2;
  constexpr int ANSWER_LOST_COIL = 6;
  const auto startRegister = sim::ParseParameterId(A(5));
  ASSERT_TRUE(startRegister);
  sim::FaultRotation faults(2000ms, Clock::now());
  bool pulled = false;
  int touchedAgain = 0;
  for (int coil = 1; coil <= CAREFUL_COILS; ++coil) {
    controller->OnRunCoil("3", "1.5");
    Settle();
    if (coil == START_LOST_COIL || coil == ANSWER_LOST_COIL) {
      simulator->InjectFault(
          {coil == START_LOST_COIL ? sim::FaultKind::Silence : sim::FaultKind::Late, 1,
           startRegister});
    }
    controller->OnCycleStart();
    ASSERT_TRUE(TickUntil([&] {
      if (const auto fault = faults.Due(Clock::now())) simulator->InjectFault(*fault);
      if (coil == PULLED_COIL && !pulled && program->Snapshot().currentRow >= 2) {
        simulator->Vanish(1500ms);
        pulled = true;
      }
      const bool counted = station->view.totalCoilCountText == std::to_string(coil);
      // The start register's faults last until the station has decided about that start.
      if (controller->Queue().Idle() && (station->view.Enabled("Cycle Start") ||
                                         program->Snapshot().phase == sim::WindingPhase::Winding)) {
        simulator->ClearFaults();
      }
      // Given back: the station says the start did not take effect and offers it again.
      if (!counted && station->view.Enabled("Cycle Start") && controller->Queue().Idle()) {
        controller->OnCycleStart();
        ++touchedAgain;
      }
      return counted;
    })) << "coil "
        << coil << " was not counted; the drive completed " << program->Counters().coilsCompleted
        << "; messages: " << station->view.messages.size()
        << (station->view.messages.empty() ? "" : ", the last: " + station->view.messages.back());
  }
  Settle();
  std::printf("%zu faults injected, Cycle Start touched again %d times, %zu messages\n",
              faults.Issued(), touchedAgain, station->view.messages.size());
  EXPECT_TRUE(pulled);
  // The lost start was given back, once; the start whose answer was lost was seen to run.
  EXPECT_EQ(touchedAgain, 1);
  EXPECT_EQ(station->history.TotalCoilCount, CAREFUL_COILS);
  EXPECT_EQ(program->Counters().coilsCompleted, static_cast<unsigned>(CAREFUL_COILS));
  EXPECT_EQ(program->Counters().staleRows, 0u);
}

}  // namespace
}  // namespace windrel::testing
