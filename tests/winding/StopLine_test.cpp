// Recipe stop lines: the polling stops the window's cycle at them, Cycle Resume goes on from them.
#include <gtest/gtest.h>

#include <map>

#include "CycleCommands.h"
#include "DriveTestSupport.h"
#include "DriveTick.h"
#include "RunCoil.h"

namespace windrel::testing {
namespace {

class StopLineTest : public DriveTest {
 protected:
  StopLineTest() {
    SetRows(9);
    recipe.RowData[5].Position = -1.0f;
    RunCoilTransfer(access, recipe);
    OnCycleStart(access, recipe, state);
    state.DrivePollingEnabled = 1;
  }
  // One inline drive tick with the drive on `row`.
  DriveTickResult TickAt(int row) {
    link.SetValue(kCurrentRow, std::to_string(row));
    return DriveTick(access, true, recipe, state, pulse);
  }
  std::map<std::string, bool> Buttons(const ButtonStep& step) {
    std::map<std::string, bool> buttons;
    for (const ButtonChange& c : step.changes) buttons[std::string(c.button)] = c.enabled;
    return buttons;
  }
};

TEST_F(StopLineTest, StopLineAtRow5StopsTheCycleOnce) {
  for (int row = 1; row <= 4; ++row) EXPECT_FALSE(TickAt(row).stopLine.stopped) << row;
  const DriveTickResult atStop = TickAt(5);
  ASSERT_TRUE(atStop.stopLine.stopped);
  EXPECT_EQ(state.LastRecipeStopLine, 5);
  EXPECT_EQ(state.StopLineReached, 1);
  EXPECT_EQ(state.RecipeEditable, 1);
  auto buttons = Buttons(atStop.stopLine.buttons);
  EXPECT_TRUE(buttons.at("Cycle Start"));
  EXPECT_FALSE(buttons.at("Cycle Stop"));
  EXPECT_TRUE(buttons.at("Cycle Resume"));
  EXPECT_TRUE(buttons.at("Select Coil To Run"));
  EXPECT_TRUE(buttons.at("Set Direction"));
  EXPECT_EQ(buttons.count("RUN COIL"), 0u);
  // Row 6 follows the stop line, but the stop is still being held.
  EXPECT_FALSE(TickAt(6).stopLine.stopped);
  EXPECT_EQ(state.LastRecipeStopLine, 5);
}

TEST_F(StopLineTest, AStopLineTheTickNeverSawIsReportedAtTheRowAfterIt) {
  TickAt(4);
  EXPECT_TRUE(TickAt(6).stopLine.stopped);
  EXPECT_EQ(state.LastRecipeStopLine, 6);
}

TEST_F(StopLineTest, ResumeWritesTheStopRowThenTheResumeCommand) {
  TickAt(5);
  link.ClearExchanges();
  const ButtonStep step = OnCycleResume(access, state);
  EXPECT_EQ(link.Writes(), (std::vector<std::string>{W(kCurrentRow, "+5"), W(kCycleResume, "+4")}));
  EXPECT_EQ(state.StopLineReached, 0);
  EXPECT_EQ(state.RecipeEditable, 0);
  EXPECT_FALSE(Buttons(step).at("Cycle Resume"));
  EXPECT_TRUE(Buttons(step).at("Cycle Stop"));

  // The drive goes on at row 5 and over the rows behind it: the stop line it has passed is not
  // reported again, which would take Cycle Stop away while it winds them.
  for (int row : {5, 6, 7, 8}) EXPECT_FALSE(TickAt(row).stopLine.stopped) << row;
  EXPECT_EQ(state.StopLineReached, 0);
  link.ClearExchanges();
  OnCycleResume(access, state);  // no new stop line: only the command
  EXPECT_EQ(link.Writes(), (std::vector<std::string>{W(kCycleResume, "+4")}));
}

// Each stop line once per pass of the drive over the recipe: the next one further on is
// reported when reached, and a pass started again by Cycle Start reports them all again.
TEST_F(StopLineTest, EachStopLineIsReportedOncePerPass) {
  recipe.RowData[7].Position = -1.0f;
  struct Step {
    int row;
    bool resumeFirst;
    bool stopped;
  };
  const Step pass[] = {{4, false, false}, {6, false, true}, {6, true, false},
                       {7, false, true},  {7, true, false}, {8, false, false}};
  for (const Step& step : pass) {
    if (step.resumeFirst) OnCycleResume(access, state);
    EXPECT_EQ(TickAt(step.row).stopLine.stopped, step.stopped) << step.row;
  }
  EXPECT_EQ(state.LastRecipeStopLine, 7);

  // Wound again from row 0: the first stop line is the drive's again.
  OnCycleStart(access, recipe, state);
  EXPECT_FALSE(TickAt(3).stopLine.stopped);
  EXPECT_TRUE(TickAt(5).stopLine.stopped);
  EXPECT_EQ(state.LastRecipeStopLine, 5);
}

TEST_F(StopLineTest, ResumeWithALostStopRowTellsTheOperatorAndStillResumes) {
  state.StopLineReached = 1;
  state.LastRecipeStopLine = -1;
  link.ClearExchanges();
  OnCycleResume(access, state);
  EXPECT_EQ(link.Writes(), std::vector<std::string>{W(kCycleResume, "+4")});
  EXPECT_EQ(sink.messages, std::vector<std::string>{std::string(NEGATIVE_STOP_LINE_MESSAGE)});
  EXPECT_EQ(sink.messages[0].rfind(
                "An Error has occurred. 'LastRecipeStopLine' had a negative value.", 0),
            0u);
  EXPECT_EQ(state.StopLineReached, 1);
}

TEST_F(StopLineTest, StopLineRowsAreThoseWhosePositionTruncatesToMinusOne) {
  const std::pair<float, bool> cases[] = {{-1.0f, true},  {-1.9f, true}, {-2.0f, false},
                                          {-0.9f, false}, {1.0f, false}, {-1.5f, true}};
  for (const auto& [position, stop] : cases) {
    EXPECT_EQ(IsStopLine({position, 0, 0, 0, 0}), stop) << position;
  }
}

}  // namespace
}  // namespace windrel::testing
