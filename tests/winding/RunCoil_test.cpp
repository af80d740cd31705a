// RUN COIL: the recipe on the screen into krmdata, then the group write to the drive.
#include <gtest/gtest.h>

#include "DriveTestSupport.h"
#include "DriveTick.h"
#include "GridRows.h"
#include "RunCoil.h"
#include "SendGridRow.h"
#include "TensionList.h"

namespace windrel::testing {
namespace {

// The header values chosen here are the ones expected, scaled, in GroupWrite.
class RunCoilTest : public DriveTest {
 protected:
  RunCoilTest() {
    recipe.NumberOfLayers = 32000;
    recipe.HomePosition = 2.5f;
    recipe.Direction = 1;
    recipe.NumCoils = 2;
    recipe.Tension[0] = 40;
    recipe.Tension[1] = 55;
  }
  // The home position is written times 1000 (2.5 becomes "+2500"); the second coil's tension goes
  // to the register after kTensionStart.
  std::vector<std::string> GroupWrite() const {
    return {W(kLayers, "+32000"), W(kHome, "+2500"), W(kDirection, "+1"), W(kTensionStart, "+40"),
            W("05.11", "+55")};
  }
  static std::vector<std::string> Join(std::vector<std::string> a,
                                       const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  }
};

// The order is group write, row count, current row 0, the first four rows in their queue slots,
// then data-ready last; with 9 rows, RowsSent stops at 4.
TEST_F(RunCoilTest, WritesControls12To17InOrderWithTheFirstFourRows) {
  SetRows(9);
  RunCoilTransfer(access, recipe);
  auto expected = Join(GroupWrite(), {W(kRows, "+9"), W(kCurrentRow, "+0")});
  expected = Join(expected, RowsInSlots({0, 1, 2, 3}));
  expected.push_back(W(kDataReady, "+1"));
  EXPECT_EQ(link.Writes(), expected);
  EXPECT_EQ(recipe.RowsSent, 4);
  EXPECT_EQ(recipe.CurrentRow, 0);
}

TEST_F(RunCoilTest, ShortRecipesFillOnlyTheirSlots) {
  for (int rows : {0, 3, 4}) {
    SCOPED_TRACE(rows);
    // The same link is reused in every iteration, so its record is cleared each time.
    link.ClearExchanges();
    SetRows(rows);
    RunCoilTransfer(access, recipe);
    auto expected = Join(GroupWrite(), {W(kRows, Plus(rows)), W(kCurrentRow, "+0")});
    for (int r = 0; r < rows; ++r) expected = Join(expected, RowInSlot(r));
    expected.push_back(W(kDataReady, "+1"));
    EXPECT_EQ(link.Writes(), expected);
    EXPECT_EQ(recipe.RowsSent, rows);
  }
}

// Each write is scaled then truncated: 12.5 gives +125, 300 gives +3000 and 45.5 gives +455 (times
// 10); 1.25 gives +1250 (times 1000). Pitch is times 10000, so 0.0123f, held just below 0.0123,
// gives +122, not +123.
TEST_F(RunCoilTest, RowTextsAreScaledAndTruncated) {
  recipe.NumRows = 1;
  recipe.RowData[0] = {12.5f, 0.0123f, 300.0f, 45.5f, 1.25f};
  RunCoilTransfer(access, recipe);
  const auto writes = link.Writes();
  // Writes 7 to 11 are row 0's five fields: they follow the five group writes, the row count and
  // the current row.
  const std::vector<std::string> row(writes.begin() + 7, writes.begin() + 12);
  EXPECT_EQ(row, RowWrites("06.01", {"+125", "+122", "+3000", "+455", "+1250"}));
}

// With the tension registers set to 03.98 and 04.01, four addresses are written, counting across
// 03.99 to 04.00. The fifth coil is reported with one addressing error and never written.
TEST_F(RunCoilTest, TensionValuesBeyondTheListAreReportedNotWritten) {
  associations.SetRegister(13, "03.98");
  associations.SetRegister(24, "04.01");
  recipe.NumCoils = 5;
  for (int k = 0; k < 5; ++k) recipe.Tension[k] = 10 + k;
  RunCoilTransfer(access, recipe);
  const auto writes = link.Writes();
  const std::vector<std::string> tension(writes.begin() + 3, writes.begin() + 7);
  EXPECT_EQ(tension, (std::vector<std::string>{W("03.98", "+10"), W("03.99", "+11"),
                                               W("04.00", "+12"), W("04.01", "+13")}));
  EXPECT_EQ(writes[7], W(kRows, "+0"));
  EXPECT_EQ(sink.messages, std::vector<std::string>{ADDRESSING_ERROR_MESSAGE});
}

TEST_F(RunCoilTest, NoCoilsNoTensionWrite) {
  recipe.NumCoils = 0;
  RunCoilTransfer(access, recipe);
  // With no coils, the row count directly follows the three header writes.
  EXPECT_EQ(link.Writes()[3], W(kRows, "+0"));
}

TEST_F(RunCoilTest, SuccessesAreNotLoggedFailuresAreWithTheirCodeText) {
  SetRows(2);
  link.Fail(FailRule::Write(kLayers));
  DebugLogCapture log;
  RunCoilTransfer(access, recipe);
  const auto events = log.Events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_FALSE(events[0].succeeded);
  // Only the failed write is logged, as register 11's code text.
  EXPECT_EQ(events[0].code, RegisterWriteCode(11, false));
  // The transfer went on after the failure.
  EXPECT_EQ(link.Writes().back(), W(kDataReady, "+1"));
}

TEST_F(RunCoilTest, OnAWorkerTheCodeTextsGoThroughObjPtr) {
  SetRows(1);
  link.Fail(FailRule::Write("06.01"));
  DebugLogCapture log;
  // On a worker, the logged code text reaches the controller and rows through ObjPtr and names the
  // row by loop index i.
  access.onWorker = true;
  RunCoilTransfer(access, recipe);
  EXPECT_EQ(log.Codes(), std::vector<std::string>{"SendGridRow(&(ObjPtr->DriveController), "
                                                  "mem_addr, &(ObjPtr->krmdata.RowData[i]))"});
}

TEST_F(RunCoilTest, AnUnacknowledgedFirstRowIsSentAgainByTheNextTick) {
  SetRows(9);
  // Row 1's second field is refused once.
  link.Fail(FailRule::Write("06.07"));
  RunCoilTransfer(access, recipe);
  // The refusal in row 1 stops the rows after it, yet data-ready is still written.
  EXPECT_EQ(recipe.RowsSent, 1);
  EXPECT_EQ(link.Writes().back(), W(kDataReady, "+1"));

  link.ClearExchanges();
  link.SetValue(kCurrentRow, "0");
  const PollResult poll = PollPass(access, recipe);
  // The next poll, with the drive on row 0, sends rows 1 to 3 again in order; that is 15 writes,
  // three rows of five fields.
  EXPECT_EQ(poll.rowsDelivered, (std::vector<int>{1, 2, 3}));
  EXPECT_TRUE(poll.rowsMissed.empty());
  EXPECT_EQ(recipe.RowsSent, 4);
  const auto writes = link.Writes();
  const std::vector<std::string> rows(writes.end() - 15, writes.end());
  EXPECT_EQ(rows, RowsInSlots({1, 2, 3}));
}

TEST_F(RunCoilTest, StartTakesTheScreenIntoTheRecipeAndSwitchesPollingOn) {
  GridRows grid;
  for (int r = 0; r < 3; ++r) {
    grid.InsertRow(r);
    grid.WriteRow(r, {1.0f + static_cast<float>(r), 0.5f, 200.0f, 10.0f, 0.25f});
  }
  state.LastRecipeStopLine = 4;
  state.RecipeEditable = 0;
  // The layer text "  17abc" is read as 17, skipping leading spaces and ignoring trailing letters.
  const ButtonStep step = RunCoilStart(state, recipe, grid, "  17abc", "2.75");
  // Start resets the last stop line to -1, marks the recipe editable and turns polling on.
  EXPECT_EQ(state.LastRecipeStopLine, -1);
  EXPECT_EQ(state.RecipeEditable, 1);
  EXPECT_EQ(state.DrivePollingEnabled, 1);
  EXPECT_EQ(recipe.NumberOfLayers, 17);
  EXPECT_FLOAT_EQ(recipe.HomePosition, 2.75f);
  EXPECT_EQ(recipe.NumRows, 3);
  EXPECT_FLOAT_EQ(recipe.RowData[2].Position, 3.0f);
  // RUN COIL off, Cycle Start the only cycle button on.
  std::vector<std::pair<std::string, bool>> changes;
  for (const ButtonChange& c : step.changes) changes.emplace_back(c.button, c.enabled);
  EXPECT_EQ(changes, (std::vector<std::pair<std::string, bool>>{{"RUN COIL", false},
                                                                {"Cycle Start", true},
                                                                {"Cycle Stop", false},
                                                                {"Cycle Resume", false}}));
}

TEST_F(RunCoilTest, AFullGridStaysWithinTheRecipeTable) {
  GridRows grid;
  std::vector<RecipeRow> rows(RECIPE_CAPACITY, RecipeRow{1.0f, 0.0f, 0.0f, 0.0f, 0.0f});
  grid.Assign(rows.data(), RECIPE_CAPACITY);
  // A full grid refuses another row, and its RECIPE_CAPACITY rows all fit the recipe table.
  EXPECT_FALSE(grid.InsertRow(grid.RowCount()));
  RunCoilStart(state, recipe, grid, "1", "0");
  EXPECT_EQ(recipe.NumRows, RECIPE_CAPACITY);
  EXPECT_FLOAT_EQ(recipe.RowData[RECIPE_CAPACITY - 1].Position, 1.0f);
}

}  // namespace
}  // namespace windrel::testing
