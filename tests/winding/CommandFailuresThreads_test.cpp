// A command whose write the drive did not acknowledge, in both modes of the multithreading
// setting: the operator is told at once in a message that names it; where the drive is known not
// to have acted (a refusal, or a read-back that shows it), the window is back as it was before
// the touch; where that is not known, the window stays as the touch left it. The command is
// never sent again by the station.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "ControlNames.h"
#include "CycleCommands.h"
#include "WindingControllerSupport.h"

namespace windrel::testing {
namespace {

using Strings = std::vector<std::string>;

enum class Command { CycleStart, CycleStop, CycleResume, Home, Mode };

struct FailureCase {
  const char* name;
  Command command;
  std::optional<DriveFault> fault;  // of the command's write; none: acknowledged
  // After the touch: what the drive shows where the command is read back ("06.30" current row,
  // "02.11" mode); std::nullopt makes the read-back fail too.
  std::optional<std::string> readBack;
  std::string message;  // empty: nothing is told
  bool restored;        // the window is back as before the touch

  friend void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }
};

const char* Parameter(Command command) {
  switch (command) {
    case Command::CycleStart:
      return kCycleStart;
    case Command::CycleStop:
      return kCycleStop;
    case Command::CycleResume:
      return kCycleResume;
    case Command::Home:
      return kHomeCommand;
    case Command::Mode:
      return kMode;
  }
  return "";
}

// Where a command's read-back looks, if it has one.
const char* ReadBackParameter(Command command) {
  if (command == Command::CycleStart) return kCurrentRow;
  if (command == Command::Mode) return kMode;
  return nullptr;
}

// The station as it is when the operator can press the command.
void Prepare(ControllerStation& s, Command command) {
  // As the window comes up.
  s.view.modeCaption = std::string(AUTO_MODE_CAPTION);
  s.controller.OnRunCoil("12", "2.5");
  if (command == Command::CycleStop || command == Command::CycleResume) {
    s.controller.OnCycleStart();
  }
  if (command == Command::CycleResume) s.controller.OnCycleStop();
  ASSERT_TRUE(s.Settle());
}

void Press(ControllerStation& s, Command command) {
  switch (command) {
    case Command::CycleStart:
      s.controller.OnCycleStart();
      break;
    case Command::CycleStop:
      s.controller.OnCycleStop();
      break;
    case Command::CycleResume:
      s.controller.OnCycleResume();
      break;
    case Command::Home:
      s.controller.OnHome();
      break;
    case Command::Mode:
      s.controller.OnAutoManual();
      break;
  }
}

// What the window shows of the cycle: the buttons of the state table, the mode and the state
// the commands change.
struct Shown {
  std::map<std::string, bool> buttons;
  std::string mode;
  bool jog = false;
  CyclePhase cycle = CyclePhase::Idle;
  std::int32_t recipeEditable = 0;
  std::int32_t manualMode = 0;

  bool operator==(const Shown&) const = default;
  friend void PrintTo(const Shown& shown, std::ostream* out) {
    for (const auto& [button, enabled] : shown.buttons) {
      *out << button << (enabled ? "+ " : "- ");
    }
    *out << "mode " << shown.mode << (shown.jog ? " jog+" : " jog-") << " cycle "
         << static_cast<int>(shown.cycle) << " editable " << shown.recipeEditable << " manual "
         << shown.manualMode;
  }
};

Shown ShownBy(const ControllerStation& s) {
  Shown shown;
  for (const std::string_view button :
       {controls::RUN_COIL, controls::CYCLE_START, controls::CYCLE_STOP, controls::CYCLE_RESUME,
        controls::HOME, controls::ADD_ROW, controls::DELETE_ROW, controls::SAVE_COIL,
        controls::DELETE_COIL, controls::COIL_LIST, controls::SET_DIRECTION}) {
    shown.buttons[std::string(button)] = s.view.ControlEnabled(button);
  }
  shown.mode = s.view.modeCaption;
  shown.jog = s.view.jogEnabled;
  shown.cycle = s.controller.State().Cycle;
  shown.recipeEditable = s.controller.State().RecipeEditable;
  shown.manualMode = s.controller.State().ManualMode;
  return shown;
}

class CommandFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(CommandFailure, IsToldAndTheWindowIsPutBackOnlyWhenTheDriveDidNotAct) {
  const FailureCase& c = GetParam();
  for (const bool workers : {false, true}) {
    SCOPED_TRACE(workers ? "drive thread" : "inline");
    // What the window shows after the touch, from a station whose drive acknowledges.
    Shown acknowledged;
    {
      ControllerStation s(workers);
      s.SetGrid(9);
      Prepare(s, c.command);
      Press(s, c.command);
      ASSERT_TRUE(s.Settle());
      acknowledged = ShownBy(s);
    }

    ControllerStation s(workers);
    s.SetGrid(9);
    Prepare(s, c.command);
    if (HasFatalFailure()) return;
    const Shown before = ShownBy(s);
    // Home changes nothing in the window.
    if (c.command != Command::Home) {
      ASSERT_NE(before, acknowledged) << "the touch changes nothing that could be put back";
    }
    if (c.fault) s.link.Fail(FailRule::Write(Parameter(c.command)).With(*c.fault));
    if (c.command == Command::CycleStart) s.link.SetValue(kCycleStart, "0");
    if (const char* readBack = ReadBackParameter(c.command)) {
      if (c.readBack && c.command == Command::CycleStart) {
        // Cycle Start marks 16-D itself before its command: what the drive shows after it is
        // the drive's own answer.
        s.link.QueueReplies(readBack, {*c.readBack});
      } else if (c.readBack) {
        s.link.SetValue(readBack, *c.readBack);
      } else {
        s.link.Fail(FailRule::Read(readBack));
      }
    }
    s.link.ClearExchanges();

    Press(s, c.command);
    ASSERT_TRUE(s.Settle());

    EXPECT_EQ(s.view.messages, c.message.empty() ? Strings{} : Strings{c.message});
    Shown expected = c.restored ? before : acknowledged;
    // Cycle Stop is never taken away on a guess: a cycle command put back, or a stop that may
    // not have arrived, leaves it to touch.
    const bool cycleCommand = c.command == Command::CycleStart || c.command == Command::CycleStop ||
                              c.command == Command::CycleResume;
    if (cycleCommand && !c.message.empty()) {
      expected.buttons[std::string(controls::CYCLE_STOP)] = true;
    }
    EXPECT_EQ(ShownBy(s), expected);
    // Sent once, whatever became of it.
    const std::vector<Exchange> exchanges = s.link.Exchanges();
    EXPECT_EQ(std::count_if(exchanges.begin(), exchanges.end(),
                            [&](const Exchange& e) {
                              return e.kind == ExchangeKind::Write &&
                                     e.parameter == Parameter(c.command);
                            }),
              1);
    EXPECT_EQ(s.view.offThreadCalls, 0);
  }
}

const std::string kLost = "(no reply)";

INSTANTIATE_TEST_SUITE_P(
    Controller, CommandFailure,
    ::testing::Values(
        FailureCase{"CycleStartAcknowledged", Command::CycleStart, std::nullopt, "0", "", false},
        FailureCase{"CycleStartRefused", Command::CycleStart, DriveFault::NegativeAcknowledge, "0",
                    "Cycle Start did not take effect (refused by the drive). The buttons are "
                    "back as they were; press Cycle Start again.",
                    true},
        FailureCase{"CycleStartPortGone", Command::CycleStart, DriveFault::PortNotOpen, "0",
                    "Cycle Start did not take effect (port not open). The buttons are back as "
                    "they were; press Cycle Start again.",
                    true},
        // The answer was lost but the drive shows a row: it started, nothing to tell. (A drive
        // that shows none yet is looked at again by the polls: LostCycleStart.)
        FailureCase{"CycleStartLostButARowShown", Command::CycleStart, DriveFault::NoReply, "0", "",
                    false},
        FailureCase{"CycleStartGarbledAndReadBackLost", Command::CycleStart,
                    DriveFault::BadBlockCheck, std::nullopt,
                    "Cycle Start may not have reached the drive (bad block check). Check the "
                    "machine: if it has not started, press Cycle Stop and then Cycle Start.",
                    false},
        FailureCase{"CycleStopRefused", Command::CycleStop, DriveFault::NegativeAcknowledge,
                    std::nullopt,
                    "Cycle Stop did not take effect (refused by the drive). The buttons are back "
                    "as they were; press Cycle Stop again.",
                    true},
        FailureCase{"CycleStopLost", Command::CycleStop, DriveFault::NoReply, std::nullopt,
                    "Cycle Stop may not have reached the drive (no reply). Check the machine: if "
                    "it is still winding, press Cycle Resume and then Cycle Stop, or stop it at "
                    "the machine.",
                    false},
        FailureCase{"CycleResumeRefused", Command::CycleResume, DriveFault::NegativeAcknowledge,
                    std::nullopt,
                    "Cycle Resume did not take effect (refused by the drive). The buttons are "
                    "back as they were; press Cycle Resume again.",
                    true},
        FailureCase{"CycleResumeLost", Command::CycleResume, DriveFault::NoReply, std::nullopt,
                    "Cycle Resume may not have reached the drive (no reply). Check the machine: "
                    "if it has not resumed, press Cycle Stop and then Cycle Resume.",
                    false},
        FailureCase{"HomeRefused", Command::Home, DriveFault::NegativeAcknowledge, std::nullopt,
                    "Home did not take effect (refused by the drive). Press Home again.", false},
        FailureCase{"HomeLost", Command::Home, DriveFault::NoReply, std::nullopt,
                    "Home may not have reached the drive (no reply). Check the machine: if the "
                    "traverse is not going home, press Home again.",
                    false},
        FailureCase{"ModeAcknowledged", Command::Mode, std::nullopt, "0", "", false},
        FailureCase{"ModeRefused", Command::Mode, DriveFault::NegativeAcknowledge, "0",
                    "The switch to Manual Mode did not take effect (refused by the drive). The "
                    "button shows Auto Mode again; press it again to switch.",
                    true},
        FailureCase{"ModeLostAndTheDriveHoldsTheOldMode", Command::Mode, DriveFault::NoReply, "0",
                    "The switch to Manual Mode did not take effect (no reply, and the drive still "
                    "holds the mode before). The button shows Auto Mode again; press it again to "
                    "switch.",
                    true},
        // The answer was lost but the drive holds the new mode: it arrived, nothing to tell.
        FailureCase{"ModeLostButArrived", Command::Mode, DriveFault::NoReply, "1", "", false},
        FailureCase{"ModeLostAndReadBackLost", Command::Mode, DriveFault::NoReply, std::nullopt,
                    "The switch to Manual Mode may not have reached the drive (no reply). Check "
                    "the machine: if it is not in manual mode, press the button twice to send "
                    "the mode again.",
                    false}),
    [](const ::testing::TestParamInfo<FailureCase>& param) {
      return std::string(param.param.name);
    });

// A Cycle Resume after a stop line that the drive refused: the stop line counts as not yet
// handled, so the next Cycle Resume gives the drive its row again before the command.
TEST(CommandFailureState, ARefusedResumeAfterAStopLineSendsTheRowAgainNextTime) {
  ControllerStation s(true);
  s.SetGrid(9, {5});
  s.controller.OnRunCoil("12", "2.5");
  s.controller.OnCycleStart();
  ASSERT_TRUE(s.Settle());
  s.link.SetValue(kCurrentRow, "5");
  s.controller.OnDriveTimer();
  ASSERT_TRUE(s.Settle());
  s.controller.OnDriveTimer();
  ASSERT_TRUE(s.Settle());
  ASSERT_EQ(s.controller.State().StopLineReached, 1);

  s.link.Fail(FailRule::Write(kCycleResume).With(DriveFault::NegativeAcknowledge));
  s.link.ClearExchanges();
  s.controller.OnCycleResume();
  ASSERT_TRUE(s.Settle());
  EXPECT_EQ(s.controller.State().StopLineReached, 1);
  EXPECT_EQ(s.controller.State().LastRecipeStopLine, 5);
  EXPECT_TRUE(s.view.enabled.at("Cycle Resume"));

  s.controller.OnCycleResume();
  ASSERT_TRUE(s.Settle());
  EXPECT_EQ(s.Writes(), (Strings{W(kCurrentRow, "+5"), W(kCycleResume, "+4") + " (failed)",
                                 W(kCurrentRow, "+5"), W(kCycleResume, "+4")}));
  EXPECT_EQ(s.controller.State().StopLineReached, 0);
}

// A refusal that reaches the window after another touch changed it puts nothing back: the later
// touch owns the window.
TEST(CommandFailureState, ALaterTouchKeepsWhatItShows) {
  ControllerStation s(true);
  s.SetGrid(9);
  s.controller.OnRunCoil("12", "2.5");
  ASSERT_TRUE(s.Settle());
  Gate release;
  const auto held = s.HoldFirst(release, ExchangeKind::Write, kCycleStart);
  s.link.Fail(FailRule::Write(kCycleStart).With(DriveFault::NegativeAcknowledge));
  s.controller.OnCycleStart();
  // The start is on the line (a stop touched before would go first and the start not at all).
  ASSERT_TRUE(WaitUntil([&] { return held->load(); }));
  s.controller.OnCycleStop();
  const Shown stopped = ShownBy(s);
  release.Open();
  ASSERT_TRUE(s.Settle());
  EXPECT_EQ(s.view.messages.size(), 1u);
  EXPECT_EQ(ShownBy(s), stopped);
}

}  // namespace
}  // namespace windrel::testing
