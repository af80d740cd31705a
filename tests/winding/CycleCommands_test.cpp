// The cycle and dynamic-write commands, and the button state machine they drive.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <ostream>
#include <utility>

#include "ButtonStates.h"
#include "CommandOutcome.h"
#include "CycleCommands.h"
#include "DriveTestSupport.h"
#include "GridRules.h"
#include "RegistryStore.h"
#include "RowStreaming.h"
#include "RunCoil.h"

namespace windrel::testing {
namespace {

// The enabled state of every control the table switches, as a window would hold it.
class Buttons {
 public:
  void Apply(const ButtonStep& step) { Apply(step.changes); }
  void Apply(std::span<const ButtonChange> changes) {
    for (const ButtonChange& c : changes) enabled_[std::string(c.button)] = c.enabled;
  }
  bool operator()(std::string_view control) const { return enabled_.at(std::string(control)); }

 private:
  std::map<std::string, bool> enabled_;
};

class CycleCommandsTest : public DriveTest {};

TEST_F(CycleCommandsTest, CycleStartWithAnEmptyGridSendsNoRow) {
  recipe.NumRows = 0;
  OnCycleStart(access, recipe, state);
  EXPECT_EQ(link.Writes(), (std::vector<std::string>{W(kCurrentRow, "-1"), W(kCycleStart, "+1"),
                                                     W(kRows, "+0"), W(kCurrentRow, "+0")}));
}

TEST_F(CycleCommandsTest, CycleStartSendsTheCommandFirstThenRefillsTheQueue) {
  SetRows(9);
  recipe.CurrentRow = 6;
  // RUN COIL delivered rows 0 to 3.
  recipe.RowsSent = 4;
  state.StopLineReached = 1;
  state.LastRecipeStopLine = 5;
  OnCycleStart(access, recipe, state);
  // No row runs until the drive has the start: what 16-D shows after it tells whether it did.
  std::vector<std::string> expected = {W(kCurrentRow, "-1"), W(kCycleStart, "+1"), W(kRows, "+9"),
                                       W(kCurrentRow, "+0")};
  for (const std::string& w : RowsInSlots({0, 1, 2, 3})) expected.push_back(w);
  EXPECT_EQ(link.Writes(), expected);
  EXPECT_EQ(recipe.CurrentRow, 0);
  EXPECT_EQ(recipe.RowsSent, 4);
  EXPECT_EQ(state.StopLineReached, 0);
  EXPECT_EQ(state.LastRecipeStopLine, -1);
  EXPECT_EQ(state.RecipeEditable, 0);
}

// The drive takes row 0 from slot 0 as it starts, before the refill reaches the slot: when the
// slot may hold another row, row 0 goes there before the start command.
struct RowZeroCase {
  const char* name;
  int rowsSent;
  bool rowZeroFirst;
  friend std::ostream& operator<<(std::ostream& out, const RowZeroCase& c) { return out << c.name; }
};

class CycleStartRowZero : public DriveTest, public ::testing::WithParamInterface<RowZeroCase> {};

TEST_P(CycleStartRowZero, GoesIntoItsSlotFirstWhenTheSlotMayHoldAnotherRow) {
  SetRows(9);
  recipe.RowsSent = GetParam().rowsSent;
  OnCycleStart(access, recipe, state);
  std::vector<std::string> expected;
  if (GetParam().rowZeroFirst) expected = RowsInSlots({0});
  for (const std::string& w :
       {W(kCurrentRow, "-1"), W(kCycleStart, "+1"), W(kRows, "+9"), W(kCurrentRow, "+0")}) {
    expected.push_back(w);
  }
  for (const std::string& w : RowsInSlots({0, 1, 2, 3})) expected.push_back(w);
  EXPECT_EQ(link.Writes(), expected);
  EXPECT_EQ(recipe.RowsSent, 4);
  EXPECT_TRUE(sink.messages.empty());
}

INSTANTIATE_TEST_SUITE_P(Slots, CycleStartRowZero,
                         ::testing::Values(RowZeroCase{"RunCoilLostRowZero", 0, true},
                                           RowZeroCase{"RunCoilDeliveredRowZeroOnly", 1, false},
                                           RowZeroCase{"RunCoilDeliveredFourRows", 4, false},
                                           RowZeroCase{"RowFourTookTheSlotOver", 5, true},
                                           RowZeroCase{"StoppedOnRowSixAndStartedAgain", 9, true}),
                         [](const ::testing::TestParamInfo<RowZeroCase>& param) {
                           return param.param.name;
                         });

TEST_F(CycleCommandsTest, RowZeroThatCannotBePlacedIsReportedOnceTheDriveStarts) {
  SetRows(9);
  recipe.RowsSent = 0;
  // Row 0's first field is refused by the Cycle Start's own attempt and by its refill.
  link.Fail(FailRule::Write(kQueueStart).Times(2).With(DriveFault::NegativeAcknowledge));
  DebugLogCapture log;
  OnCycleStart(access, recipe, state);
  const std::vector<std::string> writes = link.Writes();
  ASSERT_GE(writes.size(), 3u);
  EXPECT_EQ(writes[0], W(kQueueStart, "+100") + " (failed)");
  EXPECT_EQ(writes[2], W(kCycleStart, "+1"));
  ASSERT_EQ(sink.messages.size(), 1u);
  EXPECT_EQ(sink.messages[0], MissedRowsMessage({0}));
  EXPECT_NE(sink.messages[0].find("Recipe row 1 "), std::string::npos);
  std::vector<int> results;
  for (const LoggedEvent& e : log.Events()) {
    if (e.code.find("RowData[") != std::string::npos) results.push_back(e.result);
  }
  // The failed attempt, the failed refill, then the row reported as reached: the operator's
  // message comes after the refill, never between the start and the rows it needs.
  EXPECT_EQ(results, (std::vector<int>{0, 0, 2}));
}

TEST_F(CycleCommandsTest, RowZeroNotPlacedAndStartRefusedIsNoMissedRow) {
  SetRows(9);
  recipe.RowsSent = 0;
  link.Fail(FailRule::Write(kQueueStart).With(DriveFault::NegativeAcknowledge));
  link.Fail(FailRule::Write(kCycleStart).With(DriveFault::NegativeAcknowledge));
  OnCycleStart(access, recipe, state);
  EXPECT_TRUE(sink.messages.empty());
}

// What a failed write says of whether the drive acted: a refusal or a request that never left
// says no; a lost or garbled answer says nothing.
TEST(CommandOutcome, EachFaultSaysWhatItKnows) {
  const std::pair<DriveFault, DriveActed> cases[] = {
      {DriveFault::None, DriveActed::Yes},
      {DriveFault::NegativeAcknowledge, DriveActed::No},
      {DriveFault::NoSuchParameter, DriveActed::No},
      {DriveFault::PortNotOpen, DriveActed::No},
      {DriveFault::DataTooLong, DriveActed::No},
      {DriveFault::WriteFailed, DriveActed::Unknown},
      {DriveFault::NoReply, DriveActed::Unknown},
      {DriveFault::WrongEcho, DriveActed::Unknown},
      {DriveFault::BadBlockCheck, DriveActed::Unknown},
      {DriveFault::BadReply, DriveActed::Unknown},
  };
  for (const auto& [fault, acted] : cases) {
    SCOPED_TRACE(DescribeDriveFault(fault));
    const CommandOutcome outcome = OutcomeOf({fault, "device went away"});
    EXPECT_EQ(outcome.acted, acted);
    EXPECT_EQ(CommandFailureMessage(HOME_WORDS, outcome).empty(), acted == DriveActed::Yes);
    if (acted != DriveActed::Yes) {
      EXPECT_NE(outcome.reason.find("device went away"), std::string::npos) << outcome.reason;
    }
  }
}

// Cycle Start's write and what follows it: a start the drive is known not to have taken leaves
// the drive as it was (no row count, no refill, its row back in 16-D); one the drive shows it has
// (a row in 16-D, or the command still in its register) or whose fate cannot be read goes on,
// since the drive may be winding and needs its rows; one the drive shows neither way yet is
// left to the next polls (Pending), with 16-D left to the drive.
struct StartOutcomeCase {
  const char* name;
  DriveFault fault;
  std::optional<std::string> currentRow;  // the read-back of 16-D; nothing: it fails
  std::optional<std::string> command;     // what control 6 holds; nothing: its read fails
  DriveActed acted;
  std::size_t reads;
  friend std::ostream& operator<<(std::ostream& out, const StartOutcomeCase& c) {
    return out << c.name;
  }
};

class CycleStartOutcome : public DriveTest,
                          public ::testing::WithParamInterface<StartOutcomeCase> {};

TEST_P(CycleStartOutcome, TheRestFollowsOnceTheDriveIsKnownToHaveIt) {
  const StartOutcomeCase& c = GetParam();
  SetRows(9);
  recipe.RowsSent = 4;
  recipe.CurrentRow = 6;
  link.Fail(FailRule::Write(kCycleStart).With(c.fault));
  if (c.command) {
    link.SetValue(kCycleStart, *c.command);
  } else {
    link.Fail(FailRule::Read(kCycleStart));
  }
  if (c.currentRow) {
    link.QueueReplies(kCurrentRow, {*c.currentRow});
  } else {
    link.Fail(FailRule::Read(kCurrentRow));
  }
  const CommandOutcome outcome = CycleStartWrites(access, recipe);
  EXPECT_EQ(outcome.acted, c.acted);
  std::vector<std::string> expected = {W(kCurrentRow, "-1"), W(kCycleStart, "+1") + " (failed)"};
  switch (c.acted) {
    case DriveActed::No:
      expected.push_back(W(kCurrentRow, "+6"));
      EXPECT_EQ(recipe.CurrentRow, 6);
      break;
    case DriveActed::Pending:
      EXPECT_EQ(recipe.CurrentRow, -1);
      EXPECT_EQ(recipe.RowsSent, 4);
      break;
    default:
      expected.push_back(W(kRows, "+9"));
      expected.push_back(W(kCurrentRow, "+0"));
      for (const std::string& w : RowsInSlots({0, 1, 2, 3})) expected.push_back(w);
      EXPECT_EQ(recipe.CurrentRow, 0);
      break;
  }
  EXPECT_EQ(link.Writes(), expected);
  // The read-backs follow only an unanswered start.
  EXPECT_EQ(link.Reads().size(), c.reads);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, CycleStartOutcome,
    ::testing::Values(
        StartOutcomeCase{"Refused", DriveFault::NegativeAcknowledge, "-1", "0", DriveActed::No, 0},
        StartOutcomeCase{"LostDriveShowsARow", DriveFault::NoReply, "0", "0", DriveActed::Yes, 1},
        StartOutcomeCase{"LostCommandStillInTheDrive", DriveFault::NoReply, "-1", "1",
                         DriveActed::Yes, 2},
        StartOutcomeCase{"LostNeitherYet", DriveFault::NoReply, "-1", "0", DriveActed::Pending, 2},
        StartOutcomeCase{"LostNoRowAndTheCommandUnreadable", DriveFault::NoReply, "-1",
                         std::nullopt, DriveActed::Pending, 2},
        StartOutcomeCase{"LostReadBackLost", DriveFault::NoReply, std::nullopt, "0",
                         DriveActed::Unknown, 1}),
    [](const ::testing::TestParamInfo<StartOutcomeCase>& param) { return param.param.name; });

TEST_F(CycleCommandsTest, StopAndResumeWithoutAStopLine) {
  OnCycleStop(access, state);
  EXPECT_EQ(state.RecipeEditable, 1);
  OnCycleResume(access, state);
  EXPECT_EQ(state.RecipeEditable, 0);
  EXPECT_EQ(link.Writes(), (std::vector<std::string>{W(kCycleStop, "+2"), W(kCycleResume, "+4")}));
  EXPECT_TRUE(sink.messages.empty());
}

TEST_F(CycleCommandsTest, ButtonsFollowTheCycle) {
  Buttons buttons;
  SetRows(5);
  buttons.Apply(SetDirectionStep());
  EXPECT_TRUE(buttons(controls::RUN_COIL));
  EXPECT_FALSE(buttons(controls::CYCLE_START));

  GridRows grid;
  grid.InsertRow(0);
  buttons.Apply(RunCoilStart(state, recipe, grid, "1", "0"));
  EXPECT_FALSE(buttons(controls::RUN_COIL));
  EXPECT_TRUE(buttons(controls::CYCLE_START));
  EXPECT_FALSE(buttons(controls::CYCLE_STOP));
  EXPECT_FALSE(buttons(controls::CYCLE_RESUME));

  buttons.Apply(OnCycleStart(access, recipe, state));
  EXPECT_FALSE(buttons(controls::CYCLE_START));
  EXPECT_TRUE(buttons(controls::CYCLE_STOP));
  for (auto control : {controls::HOME, controls::ADD_ROW, controls::DELETE_ROW, controls::SAVE_COIL,
                       controls::DELETE_COIL, controls::COIL_LIST, controls::SET_DIRECTION}) {
    EXPECT_FALSE(buttons(control)) << control;
  }

  // After Cycle Stop the operator may restart from row 0 or resume.
  buttons.Apply(OnCycleStop(access, state));
  EXPECT_FALSE(buttons(controls::CYCLE_STOP));
  EXPECT_TRUE(buttons(controls::CYCLE_START));
  EXPECT_TRUE(buttons(controls::CYCLE_RESUME));
  EXPECT_TRUE(buttons(controls::HOME));
  EXPECT_FALSE(buttons(controls::RUN_COIL));  // only Set Direction brings RUN COIL back

  buttons.Apply(OnCycleResume(access, state));
  EXPECT_TRUE(buttons(controls::CYCLE_STOP));
  EXPECT_FALSE(buttons(controls::CYCLE_RESUME));
  EXPECT_FALSE(buttons(controls::COIL_LIST));
}

TEST_F(CycleCommandsTest, AutoManualThreePressesFromStartUp) {
  std::vector<ModeStep> steps;
  for (int press = 0; press < 3; ++press) steps.push_back(OnAutoManual(access, state));
  EXPECT_EQ(steps.back().caption, "Manual Mode");
  EXPECT_TRUE(steps.back().jogButtonsEnabled);
  EXPECT_EQ(steps[1].caption, "Auto Mode");
  EXPECT_FALSE(steps[1].jogButtonsEnabled);
  EXPECT_EQ(state.ManualMode, 1);
  EXPECT_EQ(link.Writes(),
            (std::vector<std::string>{W(kMode, "+1"), W(kMode, "+0"), W(kMode, "+1")}));
}

TEST_F(CycleCommandsTest, TheModeWrittenIsTheOneTakenAtThePress) {
  const ModeStep first = AutoManualStep(state);
  AutoManualStep(state);  // pressed again before the first write went out
  AutoManualWrites(access, first.manualMode);
  EXPECT_EQ(link.Writes(), std::vector<std::string>{W(kMode, "+1")});
}

TEST_F(CycleCommandsTest, HomeWritesOneAndIsLoggedOnlyWhenItFails) {
  DebugLogCapture log;
  OnHome(access);
  link.Fail(FailRule::Write(kHomeCommand));
  OnHome(access);
  EXPECT_EQ(link.Writes(),
            (std::vector<std::string>{W(kHomeCommand, "+1"), W(kHomeCommand, "+1") + " (failed)"}));
  EXPECT_EQ(log.Codes(), std::vector<std::string>{RegisterWriteCode(17, false)});
}

TEST_F(CycleCommandsTest, ResetClearsTheCoilCountButNotTheTotal) {
  TempDir dir;
  RegistryStore store(dir.File("registry.db"));
  History history;
  history.CoilCount = 7;
  history.TotalCoilCount = 31;
  recipe.NumberOfLayers = 3;
  const ResetResult result = OnReset(history, store, state, recipe);
  EXPECT_TRUE(result.saved) << result.saved.Reason();
  EXPECT_EQ(result.status.CoilCount, "0");
  EXPECT_EQ(result.status.TotalCoilCount, "31");
  EXPECT_EQ(result.status.NumberOfLayers, "3");
  EXPECT_TRUE(link.Exchanges().empty());
}

}  // namespace
}  // namespace windrel::testing
