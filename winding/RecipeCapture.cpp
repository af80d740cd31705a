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
  CaptureFields(layers_text, home_text, recipe);
}

void CaptureFields(std::string_view layers_text, std::string_view home_text, CoilRecipe& recipe) {
  recipe.NumberOfLayers = LeadingInteger(layers_text);
  recipe.HomePosition = LeadingFloat(home_text);
}

std::vector<RecipeRow> ReadGridRows(const GridRows& grid) {
  const int rows = std::min(grid.RowCount(), RECIPE_CAPACITY);
  std::vector<RecipeRow> read;
  read.reserve(static_cast<std::size_t>(rows));
  for (int i = 0; i < rows; ++i) read.push_back(grid.ReadRow(i));
  return read;
}

void StoreRows(std::span<const RecipeRow> rows, CoilRecipe& recipe) {
  const std::size_t count = std::min(rows.size(), static_cast<std::size_t>(RECIPE_CAPACITY));
  std::copy_n(rows.begin(), count, recipe.RowData.get());
  recipe.NumRows = static_cast<std::int32_t>(count);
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
