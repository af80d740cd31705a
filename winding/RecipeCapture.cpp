#include "RecipeCapture.h"

#include <algorithm>

namespace windrel {

void CaptureWorkingCopy(const GridRows& grid, std::string_view layers_text,
                        std::string_view home_text, CoilRecipe& recipe) {
  // The grid holds at most RECIPE_CAPACITY rows; the copy keeps to the table all the same, as
  // the table is what the drive functions index.
  const int rows = std::min(grid.RowCount(), RECIPE_CAPACITY);
  for (int i = 0; i < rows; ++i) recipe.RowData[i] = grid.ReadRow(i);
  recipe.NumRows = rows;
  recipe.NumberOfLayers = LeadingInteger(layers_text);
  recipe.HomePosition = LeadingFloat(home_text);
}

void CopyRecipe(const CoilRecipe& from, CoilRecipe& to) {
  to.NumberOfLayers = from.NumberOfLayers;
  to.HomePosition = from.HomePosition;
  to.Direction = from.Direction;
  to.NumCoils = std::clamp(from.NumCoils, 0, RECIPE_CAPACITY);
  std::copy_n(from.Tension.get(), to.NumCoils, to.Tension.get());
  to.NumRows = std::clamp(from.NumRows, 0, RECIPE_CAPACITY);
  std::copy_n(from.RowData.get(), to.NumRows, to.RowData.get());
}

void FillGridFromRecipe(const CoilRecipe& recipe, GridRows& grid) {
  grid.Assign(recipe.RowData.get(), recipe.NumRows);
}

std::string LayersText(const CoilRecipe& recipe) {
  return std::to_string(recipe.NumberOfLayers);
}

std::string HomePositionText(const CoilRecipe& recipe) {
  return FixedText(recipe.HomePosition, 3);
}

}  // namespace windrel
