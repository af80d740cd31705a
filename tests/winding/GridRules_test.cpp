/*
 * Tests the editing rules that decide whether an add, delete or edit may change the grid, given
 * the grid, an editable flag and the selected row, and that report an outcome. Each test builds
 * its grid with GridOf, so every row's Position equals its starting index and moved rows can be
 * told apart by their first cell. Adding or deleting leaves no row selected. Refused actions leave
 * the rows and the selection as they were. GridRows also moves its selection along with its row
 * when rows are inserted or deleted around it.
 */
#include "GridRules.h"

#include <gtest/gtest.h>

#include "GridTestSupport.h"
#include "RecipeCapture.h"

namespace windrel {
namespace {

using test::GridOf;
using test::ZERO_ROW;

TEST(GridRules, AddRowAppendsAZeroRowUnlessACycleRuns) {
  struct Case {
    int rows;
    bool editable;
    AddRowOutcome outcome;
    int rows_after;
  };
  const Case cases[] = {
      {0, true, AddRowOutcome::Added, 1},
      {3, true, AddRowOutcome::Added, 4},
      {0, false, AddRowOutcome::Added, 1},  // the empty grid always gets its first row
      {3, false, AddRowOutcome::NotEditable, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.rows) + " rows, editable " + std::to_string(c.editable));
    GridRows grid = GridOf(c.rows);
    const AddRowResult result = AddRow(grid, c.editable);
    EXPECT_EQ(result.outcome, c.outcome);
    EXPECT_EQ(grid.RowCount(), c.rows_after);
    const bool added = c.outcome == AddRowOutcome::Added;
    EXPECT_EQ(result.RecipeChanged(), added);
    // GridOf selects nothing, and no outcome selects the new row, not even Added.
    EXPECT_EQ(grid.SelectedRow(), -1);
    if (added) {
      // The new row goes at the end, so its index is the old count: 3 rows give row 3.
      EXPECT_EQ(result.row, c.rows);
      EXPECT_EQ(grid.Row(c.rows), ZERO_ROW);
    }
  }
}

TEST(GridRules, AddRowRefusesAtCapacity) {
  CoilRecipe recipe;
  recipe.NumRows = RECIPE_CAPACITY;
  GridRows grid;
  FillGridFromRecipe(recipe, grid);
  ASSERT_EQ(grid.RowCount(), RECIPE_CAPACITY);

  const AddRowResult result = AddRow(grid, true);
  EXPECT_EQ(result.outcome, AddRowOutcome::AtCapacity);
  EXPECT_EQ(result.Message(), "The recipe holds at most 50000 rows.");
  EXPECT_FALSE(result.RecipeChanged());
  EXPECT_EQ(grid.RowCount(), RECIPE_CAPACITY);
  // InsertRow refuses on its own at capacity too, returning false without growing the grid.
  EXPECT_FALSE(grid.InsertRow(0));
  EXPECT_EQ(grid.RowCount(), RECIPE_CAPACITY);

  // One row fewer and there is room again.
  grid.SelectRow(7);
  ASSERT_EQ(DeleteRow(grid, true), DeleteRowOutcome::Deleted);
  EXPECT_EQ(AddRow(grid, true).outcome, AddRowOutcome::Added);
}

TEST(GridRules, DeleteRowRemovesTheSelectedRowOnly) {
  struct Case {
    int rows;
    int selected;
    bool editable;
    DeleteRowOutcome outcome;
  };
  const Case cases[] = {
      {3, 1, true, DeleteRowOutcome::Deleted},
      {1, 0, true, DeleteRowOutcome::LastRow},
      {3, -1, true, DeleteRowOutcome::NoSelection},
      {3, 1, false, DeleteRowOutcome::NotEditable},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.rows) + " rows, selected " + std::to_string(c.selected));
    GridRows grid = GridOf(c.rows);
    grid.SelectRow(c.selected);
    EXPECT_EQ(DeleteRow(grid, c.editable), c.outcome);
    if (c.outcome == DeleteRowOutcome::Deleted) {
      ASSERT_EQ(grid.RowCount(), c.rows - 1);
      // Deleting row 1 of Positions 0, 1, 2 leaves Positions 0 and 2, shown as "0.0" and "2.0".
      EXPECT_EQ(grid.Cell(0, 0), "0.0");
      EXPECT_EQ(grid.Cell(1, 0), "2.0");
      EXPECT_EQ(grid.SelectedRow(), -1);
    } else {
      EXPECT_EQ(grid.RowCount(), c.rows);
      EXPECT_EQ(grid.SelectedRow(), c.selected);
    }
  }
}

// Trace: selected 2; inserting at 0 moves it to 3; inserting at 5, after it, keeps 3; deleting row
// 1 moves it to 2, still the row showing "2.0". Inserts accept 0 to RowCount, while deletes and
// writes need an index below RowCount.
TEST(GridRows, SelectionFollowsItsRowThroughInsertsAndDeletes) {
  GridRows grid = GridOf(5);
  grid.SelectRow(2);
  ASSERT_TRUE(grid.InsertRow(0));
  EXPECT_EQ(grid.SelectedRow(), 3);
  ASSERT_TRUE(grid.InsertRow(5));
  EXPECT_EQ(grid.SelectedRow(), 3);
  ASSERT_TRUE(grid.DeleteRow(1));
  EXPECT_EQ(grid.SelectedRow(), 2);
  EXPECT_EQ(grid.Cell(2, 0), "2.0");
  grid.SelectRow(99);
  EXPECT_EQ(grid.SelectedRow(), -1);
  EXPECT_FALSE(grid.InsertRow(-1));
  EXPECT_FALSE(grid.InsertRow(grid.RowCount() + 1));
  EXPECT_FALSE(grid.DeleteRow(grid.RowCount()));
  EXPECT_FALSE(grid.WriteRow(grid.RowCount(), {}));
  // Reading outside the rows gives a row whose Position is 0.
  EXPECT_EQ(grid.ReadRow(-1).Position, 0.0f);
}

TEST(GridRules, EditRowWritesEnteredValuesInTheColumnFormats) {
  GridRows grid = GridOf(3);
  grid.SelectRow(1);
  RecipeRow shown{};
  // The callback stands in for the edit dialog: it records the row it was shown and returns true
  // to accept new values.
  auto enter = [&](RecipeRow& row) {
    shown = row;
    row = {12.34f, 0.01234f, 250.06f, 33.33f, 1.23456f};
    return true;
  };
  EXPECT_EQ(EditRow(grid, true, enter), EditRowOutcome::Edited);
  EXPECT_EQ(shown.Position, 1.0f);
  // Each value is rounded to its column's decimals: 250.06 gives "250.1", 0.01234 gives "0.0123"
  // and 1.23456 gives "1.235".
  EXPECT_EQ(grid.Row(1), (GridRowTexts{"12.3", "0.0123", "250.1", "33.3", "1.235"}));

  auto cancel = [](RecipeRow& row) {
    row.Position = 999.0f;  // whatever the dialog left in it, Cancel keeps the row
    return false;
  };
  EXPECT_EQ(EditRow(grid, true, cancel), EditRowOutcome::Cancelled);
  EXPECT_EQ(grid.Cell(1, 0), "12.3");

  bool asked = false;
  // Sets asked if called, so the last check shows that both refusals happen before the dialog is
  // opened.
  auto never = [&](RecipeRow&) { return asked = true; };
  EXPECT_EQ(EditRow(grid, false, never), EditRowOutcome::NotEditable);
  grid.SelectRow(-1);
  EXPECT_EQ(EditRow(grid, true, never), EditRowOutcome::NoSelection);
  EXPECT_FALSE(asked);
}

}  // namespace
}  // namespace windrel
