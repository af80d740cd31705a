// The cycle and dynamic-write commands, and the button state machine they drive.
#include <gtest/gtest.h>

#include <map>

#include "ButtonStates.h"
#include "CycleCommands.h"
#include "DriveTestSupport.h"
#include "GridRules.h"
#include "RegistryStore.h"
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
  EXPECT_EQ(link.Writes(),
            (std::vector<std::string>{W(kCycleStart, "+1"), W(kRows, "+0"), W(kCurrentRow, "+0")}));
}

TEST_F(CycleCommandsTest, CycleStartSendsTheCommandFirstThenRefillsTheQueue) {
  SetRows(9);
  recipe.CurrentRow = 6;
  recipe.RowsSent = 9;
  state.StopLineReached = 1;
  state.LastRecipeStopLine = 5;
  OnCycleStart(access, recipe, state);
  std::vector<std::string> expected = {W(kCycleStart, "+1"), W(kRows, "+9"), W(kCurrentRow, "+0")};
  for (const std::string& w : RowsInSlots({0, 1, 2, 3})) expected.push_back(w);
  EXPECT_EQ(link.Writes(), expected);
  EXPECT_EQ(recipe.CurrentRow, 0);
  EXPECT_EQ(recipe.RowsSent, 4);
  EXPECT_EQ(state.StopLineReached, 0);
  EXPECT_EQ(state.LastRecipeStopLine, -1);
  EXPECT_EQ(state.RecipeEditable, 0);
}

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
  EXPECT_TRUE(buttons(RUN_COIL_BUTTON));
  EXPECT_FALSE(buttons(CYCLE_START_BUTTON));

  GridRows grid;
  grid.InsertRow(0);
  buttons.Apply(RunCoilStart(state, recipe, grid, "1", "0"));
  EXPECT_FALSE(buttons(RUN_COIL_BUTTON));
  EXPECT_TRUE(buttons(CYCLE_START_BUTTON));
  EXPECT_FALSE(buttons(CYCLE_STOP_BUTTON));
  EXPECT_FALSE(buttons(CYCLE_RESUME_BUTTON));

  buttons.Apply(OnCycleStart(access, recipe, state));
  EXPECT_FALSE(buttons(CYCLE_START_BUTTON));
  EXPECT_TRUE(buttons(CYCLE_STOP_BUTTON));
  for (auto control : {HOME_BUTTON, ADD_ROW_BUTTON, DELETE_ROW_BUTTON, SAVE_COIL_BUTTON,
                       DELETE_COIL_BUTTON, COIL_LIST, SET_DIRECTION_BUTTON}) {
    EXPECT_FALSE(buttons(control)) << control;
  }

  // After Cycle Stop the operator may restart from row 0 or resume.
  buttons.Apply(OnCycleStop(access, state));
  EXPECT_FALSE(buttons(CYCLE_STOP_BUTTON));
  EXPECT_TRUE(buttons(CYCLE_START_BUTTON));
  EXPECT_TRUE(buttons(CYCLE_RESUME_BUTTON));
  EXPECT_TRUE(buttons(HOME_BUTTON));
  EXPECT_FALSE(buttons(RUN_COIL_BUTTON));  // only Set Direction brings RUN COIL back

  buttons.Apply(OnCycleResume(access, state));
  EXPECT_TRUE(buttons(CYCLE_STOP_BUTTON));
  EXPECT_FALSE(buttons(CYCLE_RESUME_BUTTON));
  EXPECT_FALSE(buttons(COIL_LIST));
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
