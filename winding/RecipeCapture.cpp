#include "RecipeCapture.h"

namespace windrel {

void CaptureWorkingCopy(const GridRows& grid, std::string_view layers_text,
                        std::string_view home_text, CoilRecipe& recipe) {
  // The grid never holds more than RECIPE_CAPACITY rows, so every row fits the table.
  const int rows = grid.RowCount();
  for (int i = 0; i < rows; ++i) recipe.RowData[i] = grid.ReadRow(i);
  recipe.NumRows = rows;
  recipe.NumberOfLayers = LeadingInteger(layers_text);
  recipe.HomePosition = LeadingFloat(home_text);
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
