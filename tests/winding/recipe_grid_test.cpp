/*
 * Checks the recipe grid's cells, its row rules and the carrying of a recipe into the grid and
 * back. Cells format each column with fixed decimals and are compared against snprintf's "%.Nf"
 * across many values and under a decimal-comma locale, and text is read back the way atof reads
 * it. AddRow, DeleteRow and EditRow are checked for each refusal, and GridRows for how the
 * selection follows its row through inserts and deletes. FillGridFromRecipe and CaptureWorkingCopy
 * are checked to show that captured values are what the cells show. Most grids come from GridOf,
 * whose row i has Position i, so column 0 tells rows apart.
 */
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "GridRules.h"
#include "RecipeCapture.h"
#include "TempDir.h"
#include "recipe_test_support.h"

// posix_spawnp takes this so localedef runs with the test process's own environment.
extern char** environ;

namespace windrel {
namespace {

// Texts of a default RecipeRow: one decimal in columns 0, 2 and 3, four in column 1 and three in
// column 4.
const GridRowTexts ZERO_ROW = {"0.0", "0.0000", "0.0", "0.0", "0.000"};

TEST(GridCells, ColumnsUseTheirFormats) {
  // Each case pairs a row with the texts it must show; -0.00005f at four decimals keeps its sign
  // as "-0.0000", as printf does.
  const std::pair<RecipeRow, GridRowTexts> cases[] = {
      {{}, ZERO_ROW},
      {{12.34f, 0.0125f, 1500.0f, 40.0f, 2.375f}, {"12.3", "0.0125", "1500.0", "40.0", "2.375"}},
      // Rounded from the float's exact value, as printf does: 99.95f is 99.9499969...
      {{-1.25f, -0.00005f, 0.05f, 99.95f, -0.0005f}, {"-1.2", "-0.0000", "0.1", "99.9", "-0.001"}},
      {{123456.78f, 1.0f / 3.0f, 2.5f, 0.25f, 10.0f},
       {"123456.8", "0.3333", "2.5", "0.2", "10.000"}},
  };
  for (const auto& [row, texts] : cases) EXPECT_EQ(FormatGridRow(row), texts);
}

TEST(GridCells, FixedFormatMatchesPrintf) {
  // The cells promise printf's "%.Nf"; check the formatter against it across magnitudes from
  // well below the finest column to millions, both signs, with ties that round differently
  // when a formatter rounds the decimal text instead of the float's exact value.
  std::vector<float> values = {0.0f, -0.0f, 0.05f, 0.25f, 2.5f, 0.125f, 99.95f, 1.00005f, 0.0005f};
  // Steps of 1.37 from 1e-6 to below 3e6 give about ninety magnitudes, each with three mantissas
  // and both signs.
  for (float magnitude = 1.0e-6f; magnitude < 3.0e6f; magnitude *= 1.37f) {
    for (float mantissa : {1.0f, 1.2345f, 7.77f}) {
      values.push_back(magnitude * mantissa);
      values.push_back(-magnitude * mantissa);
    }
  }
  for (const float value : values) {
    for (int decimals : GRID_COLUMN_DECIMALS) {
      char expected[400];
      std::snprintf(expected, sizeof expected, "%.*f", decimals, static_cast<double>(value));
      // ASSERT stops at the first mismatch, so a broken formatter reports one value and not
      // hundreds.
      ASSERT_EQ(FixedText(value, decimals), expected) << value << " with " << decimals;
    }
  }
}

TEST(GridCells, ReadBackTakesTheLeadingNumberLikeAtof) {
  // Reading follows atof: leading whitespace skipped, the longest numeric prefix taken and 0 when
  // there is none; so "1,5" stops at the comma, "1e3" takes the exponent and "0x10" reads as
  // hexadecimal.
  const std::pair<const char*, double> cases[] = {
      {"12.3", 12.3}, {"  7.5abc", 7.5}, {"abc", 0.0},       {"", 0.0},
      {"-0.5", -0.5}, {"+3", 3.0},       {"1e3", 1000.0},    {".5", 0.5},
      {"1,5", 1.0},   {"0x10", 16.0},    {"\t-2.25", -2.25},
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(LeadingNumber(text), value) << text;
  EXPECT_EQ(LeadingInteger(" 42 layers"), 42);
  EXPECT_EQ(LeadingInteger("x"), 0);
  // An integer too large is clamped to 2147483647, and a float out of range becomes infinity.
  EXPECT_EQ(LeadingInteger("99999999999"), 2147483647);
  EXPECT_TRUE(std::isinf(LeadingFloat("1e300")));
}

// Switches LC_NUMERIC to a locale with a decimal comma, as a desktop session may set it for the
// station, compiling one into a scratch folder when none is installed; restores everything.
class CommaLocale {
 public:
  // The current name is copied into a std::string before any change, because the next setlocale
  // call may overwrite the text it returned.
  CommaLocale() : previous_(std::setlocale(LC_NUMERIC, nullptr)) {
    // An installed comma locale is used as it is, and nothing is compiled.
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) return;
    const std::string target = dir_.File("de_DE.UTF-8");
    const char* argv[] = {"localedef", "-i", "de_DE", "-f", "UTF-8", target.c_str(), nullptr};
    pid_t pid = 0;
    int status = -1;
    // The locale counts as built only when the spawn started, that pid was reaped and localedef
    // exited with 0; otherwise LC_NUMERIC stays as it was, Active() returns false and the test
    // skips.
    if (posix_spawnp(&pid, "localedef", nullptr, nullptr, const_cast<char**>(argv), environ) == 0 &&
        waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0) {
      ::setenv("LOCPATH", dir_.Path().c_str(), 1);
      std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    }
  }
  ~CommaLocale() {
    std::setlocale(LC_NUMERIC, previous_.c_str());
    ::unsetenv("LOCPATH");
  }
  // Asks the C library which decimal point is now in use, whatever the setlocale calls returned.
  bool Active() const { return std::localeconv()->decimal_point == std::string(","); }

 private:
  // Declared before previous_, so the folder exists before the constructor body uses it, and it is
  // removed only after the destructor body has restored the locale.
  testing::TempDir dir_;
  std::string previous_;
};

TEST(GridCells, CellsIgnoreTheProcessLocale) {
  CommaLocale comma;
  if (!comma.Active()) GTEST_SKIP() << "no locale with a decimal comma could be made";
  // atof now stops at the '.', reading 12; this proves the comma locale is in force.
  ASSERT_EQ(std::atof("12.5"), 12.0);  // what a locale-bound conversion would read
  EXPECT_EQ(LeadingFloat("12.5"), 12.5f);
  EXPECT_EQ(FormatGridRow({12.5f, 0.5f, 1.5f, 2.5f, 0.25f}),
            (GridRowTexts{"12.5", "0.5000", "1.5", "2.5", "0.250"}));
}

GridRows GridOf(int rows) {
  GridRows grid;
  for (int i = 0; i < rows; ++i) {
    grid.InsertRow(i);
    grid.WriteRow(i, {static_cast<float>(i), 0, 0, 0, 0});
  }
  return grid;
}

TEST(GridRules, AddRowAppendsAZeroRowUnlessACycleRuns) {
  struct Case {
    int rows;
    bool editable;
    AddRowOutcome outcome;
    int rows_after;
  };
  // An empty grid gets its first row even when it is not editable; a grid that has rows and is not
  // editable is refused.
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
    // Adding a row never selects one.
    EXPECT_EQ(grid.SelectedRow(), -1);
    if (added) {
      // The row is appended, so its index is the row count from before.
      EXPECT_EQ(result.row, c.rows);
      EXPECT_EQ(grid.Row(c.rows), ZERO_ROW);
    }
  }
}

TEST(GridRules, AddRowRefusesAtCapacity) {
  CoilRecipe recipe;
  // The recipe's row count is set to the capacity, so the grid fills to its limit.
  recipe.NumRows = RECIPE_CAPACITY;
  GridRows grid;
  FillGridFromRecipe(recipe, grid);
  ASSERT_EQ(grid.RowCount(), RECIPE_CAPACITY);

  const AddRowResult result = AddRow(grid, true);
  EXPECT_EQ(result.outcome, AddRowOutcome::AtCapacity);
  EXPECT_EQ(result.Message(), "The recipe holds at most 50000 rows.");
  EXPECT_FALSE(result.RecipeChanged());
  EXPECT_EQ(grid.RowCount(), RECIPE_CAPACITY);
  // GridRows::InsertRow refuses at capacity too, not only AddRow.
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
  // A plain delete, removing the only row, no selection (-1) and a grid that is not editable.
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
      // Rows 0, 1 and 2 with row 1 deleted leave "0.0" then "2.0", so the selected row went and no
      // other.
      EXPECT_EQ(grid.Cell(0, 0), "0.0");
      EXPECT_EQ(grid.Cell(1, 0), "2.0");
      EXPECT_EQ(grid.SelectedRow(), -1);
    } else {
      // A refused delete changes neither the rows nor the selection.
      EXPECT_EQ(grid.RowCount(), c.rows);
      EXPECT_EQ(grid.SelectedRow(), c.selected);
    }
  }
}

TEST(GridRows, SelectionFollowsItsRowThroughInsertsAndDeletes) {
  GridRows grid = GridOf(5);
  // Row 2 is selected; an insert at 0 moves it to 3, an insert at 5 (after it) leaves it at 3, and
  // deleting row 1 brings it back to 2.
  grid.SelectRow(2);
  ASSERT_TRUE(grid.InsertRow(0));
  EXPECT_EQ(grid.SelectedRow(), 3);
  ASSERT_TRUE(grid.InsertRow(5));
  EXPECT_EQ(grid.SelectedRow(), 3);
  ASSERT_TRUE(grid.DeleteRow(1));
  EXPECT_EQ(grid.SelectedRow(), 2);
  EXPECT_EQ(grid.Cell(2, 0), "2.0");
  // An index out of range clears the selection to -1.
  grid.SelectRow(99);
  EXPECT_EQ(grid.SelectedRow(), -1);
  // InsertRow takes 0 through RowCount; DeleteRow and WriteRow take only existing rows, and
  // ReadRow of a bad index gives Position 0.
  EXPECT_FALSE(grid.InsertRow(-1));
  EXPECT_FALSE(grid.InsertRow(grid.RowCount() + 1));
  EXPECT_FALSE(grid.DeleteRow(grid.RowCount()));
  EXPECT_FALSE(grid.WriteRow(grid.RowCount(), {}));
  EXPECT_EQ(grid.ReadRow(-1).Position, 0.0f);
}

TEST(GridRules, EditRowWritesEnteredValuesInTheColumnFormats) {
  GridRows grid = GridOf(3);
  grid.SelectRow(1);
  RecipeRow shown{};
  // Records the row that EditRow offered (the selected row, Position 1), replaces its values and
  // returns true, as OK does.
  auto enter = [&](RecipeRow& row) {
    shown = row;
    row = {12.34f, 0.01234f, 250.06f, 33.33f, 1.23456f};
    return true;
  };
  EXPECT_EQ(EditRow(grid, true, enter), EditRowOutcome::Edited);
  EXPECT_EQ(shown.Position, 1.0f);
  // Entered values are written through the column formats: 250.06 shows as "250.1" and 1.23456 as
  // "1.235".
  EXPECT_EQ(grid.Row(1), (GridRowTexts{"12.3", "0.0123", "250.1", "33.3", "1.235"}));

  // Returning false is Cancel, and the grid keeps "12.3" even though the lambda changed its copy
  // of the row.
  auto cancel = [](RecipeRow& row) {
    row.Position = 999.0f;  // whatever the dialog left in it, Cancel keeps the row
    return false;
  };
  EXPECT_EQ(EditRow(grid, true, cancel), EditRowOutcome::Cancelled);
  EXPECT_EQ(grid.Cell(1, 0), "12.3");

  bool asked = false;
  // Sets asked if called, which shows that NotEditable and NoSelection are decided before any
  // dialog opens.
  auto never = [&](RecipeRow&) { return asked = true; };
  EXPECT_EQ(EditRow(grid, false, never), EditRowOutcome::NotEditable);
  grid.SelectRow(-1);
  EXPECT_EQ(EditRow(grid, true, never), EditRowOutcome::NoSelection);
  EXPECT_FALSE(asked);
}

TEST(RecipeCapture, CaptureTakesTheRoundingOfTheCells) {
  GridRows grid = GridOf(2);
  grid.WriteRow(0, {12.34f, 0.012345f, 1234.56f, 7.77f, 0.12345f});
  CoilRecipe recipe;
  // Four coils and nine rows give the recipe earlier values, which the capture must replace or
  // keep.
  test::FillSample(recipe, 4, 9);

  // The layers text " 42" and the home position text "1.2345" are read like atof, so the leading
  // space is skipped.
  CaptureWorkingCopy(grid, " 42", "1.2345", recipe);

  EXPECT_EQ(recipe.NumRows, 2);
  const RecipeRow& row = recipe.RowData[0];
  // Values come from the cell texts, not from the written floats: 12.34 became "12.3" and 1234.56
  // became "1234.6".
  EXPECT_EQ(row.Position, 12.3f);
  EXPECT_EQ(row.Pitch, 0.0123f);
  EXPECT_EQ(row.SpindleRpm, 1234.6f);
  EXPECT_EQ(row.TurnsPerLayer, 7.8f);
  EXPECT_EQ(row.MovePosition, 0.123f);
  EXPECT_EQ(recipe.RowData[1].Position, 1.0f);
  EXPECT_EQ(recipe.NumberOfLayers, 42);
  // The home position is read from its own text at full precision and is not rounded to three
  // decimals.
  EXPECT_EQ(recipe.HomePosition, 1.2345f);
  // Direction and tensions are kept current by their own controls.
  EXPECT_EQ(recipe.Direction, 1);
  EXPECT_EQ(recipe.NumCoils, 4);
  // FillSample gave coil i the tension 100 + i.
  EXPECT_EQ(recipe.Tension[3], 103);
}

TEST(RecipeCapture, FillShowsTheRecipeInOrderAndCaptureGivesItBack) {
  CoilRecipe recipe;
  test::FillSample(recipe, 2, 4);
  recipe.HomePosition = 1.5f;
  GridRows grid = GridOf(7);
  // A grid of seven rows with a selection shows that the fill replaces every row and clears the
  // selection.
  grid.SelectRow(3);

  FillGridFromRecipe(recipe, grid);
  ASSERT_EQ(grid.RowCount(), 4);
  EXPECT_EQ(grid.SelectedRow(), -1);
  // FillSample's row i has Position 10.5 + i, SpindleRpm 300 + i and MovePosition 2.375 - i, so
  // the last row shows "-0.625".
  const GridRowTexts shown[] = {
      {"10.5", "0.0125", "300.0", "40.0", "2.375"},
      {"11.5", "0.0125", "301.0", "40.0", "1.375"},
      {"12.5", "0.0125", "302.0", "40.0", "0.375"},
      {"13.5", "0.0125", "303.0", "40.0", "-0.625"},
  };
  for (int i = 0; i < 4; ++i) EXPECT_EQ(grid.Row(i), shown[i]) << i;
  EXPECT_EQ(LayersText(recipe), "12");
  EXPECT_EQ(HomePositionText(recipe), "1.500");

  CoilRecipe captured;
  // Capturing the texts the grid shows gives back the recipe's counts and values.
  CaptureWorkingCopy(grid, LayersText(recipe), HomePositionText(recipe), captured);
  EXPECT_EQ(captured.NumRows, 4);
  EXPECT_EQ(captured.NumberOfLayers, 12);
  EXPECT_EQ(captured.HomePosition, 1.5f);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(captured.RowData[i].SpindleRpm, 300.0f + i) << i;

  // A recipe with no rows leaves the grid empty.
  recipe.NumRows = 0;
  FillGridFromRecipe(recipe, grid);
  EXPECT_EQ(grid.RowCount(), 0);
}

}  // namespace
}  // namespace windrel
