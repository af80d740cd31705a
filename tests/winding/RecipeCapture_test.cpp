/*
 * Tests the transfer between an editable grid of recipe rows and a CoilRecipe. CaptureWorkingCopy
 * reads grid cells plus the layers and home-position texts into the recipe. FillGridFromRecipe
 * shows the recipe rows in the grid. LayersText and HomePositionText give the texts that capture
 * reads back.
 */
#include "RecipeCapture.h"

#include <gtest/gtest.h>

#include "GridTestSupport.h"
#include "RecipeTestSupport.h"

namespace windrel {
namespace {

using test::GridOf;

TEST(RecipeCapture, CaptureTakesTheRoundingOfTheCells) {
  GridRows grid = GridOf(2);
  // Each column keeps its own rounding: Position, SpindleRpm and TurnsPerLayer one decimal
  // (12.34→12.3, 1234.56→1234.6, 7.77→7.8), Pitch four (0.012345→0.0123), MovePosition three
  // (0.12345→0.123).
  grid.WriteRow(0, {12.34f, 0.012345f, 1234.56f, 7.77f, 0.12345f});
  CoilRecipe recipe;
  test::FillSample(recipe, 4, 9);

  // The layers text " 42" has a leading space and still parses. The home text keeps all four
  // decimals.
  CaptureWorkingCopy(grid, " 42", "1.2345", recipe);

  EXPECT_EQ(recipe.NumRows, 2);
  const RecipeRow& row = recipe.RowData[0];
  EXPECT_EQ(row.Position, 12.3f);
  EXPECT_EQ(row.Pitch, 0.0123f);
  EXPECT_EQ(row.SpindleRpm, 1234.6f);
  EXPECT_EQ(row.TurnsPerLayer, 7.8f);
  EXPECT_EQ(row.MovePosition, 0.123f);
  EXPECT_EQ(recipe.RowData[1].Position, 1.0f);
  EXPECT_EQ(recipe.NumberOfLayers, 42);
  EXPECT_EQ(recipe.HomePosition, 1.2345f);
  // Direction and tensions are kept current by their own controls.
  EXPECT_EQ(recipe.Direction, 1);
  EXPECT_EQ(recipe.NumCoils, 4);
  EXPECT_EQ(recipe.Tension[3], 103);
}

TEST(RecipeCapture, FillShowsTheRecipeInOrderAndCaptureGivesItBack) {
  CoilRecipe recipe;
  test::FillSample(recipe, 2, 4);
  recipe.HomePosition = 1.5f;
  GridRows grid = GridOf(7);
  grid.SelectRow(3);

  FillGridFromRecipe(recipe, grid);
  ASSERT_EQ(grid.RowCount(), 4);
  // Filling replaces all seven grid rows with the recipe's four and clears the earlier selection
  // of row 3.
  EXPECT_EQ(grid.SelectedRow(), -1);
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
  CaptureWorkingCopy(grid, LayersText(recipe), HomePositionText(recipe), captured);
  EXPECT_EQ(captured.NumRows, 4);
  EXPECT_EQ(captured.NumberOfLayers, 12);
  EXPECT_EQ(captured.HomePosition, 1.5f);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(captured.RowData[i].SpindleRpm, 300.0f + i) << i;

  // With NumRows zero the fill empties the grid.
  recipe.NumRows = 0;
  FillGridFromRecipe(recipe, grid);
  EXPECT_EQ(grid.RowCount(), 0);
}

}  // namespace
}  // namespace windrel
