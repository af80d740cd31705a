/*
 * Moves a recipe between the drive-side CoilRecipe, the operator's grid and edit texts, and the
 * RecipeToSend snapshot. CaptureWorkingCopy writes the operator's edits into the recipe, and
 * FillGridFromRecipe, LayersText and HomePositionText turn a loaded recipe back into the edits.
 * TakeRecipeToSend copies only the used part of the tables, and StoreRecipeToSend writes that copy
 * into another recipe.
 */
#include "RecipeCapture.h"

#include <algorithm>

namespace windrel {

void CaptureWorkingCopy(const GridRows& grid, std::string_view layers_text,
                        std::string_view home_text, CoilRecipe& recipe) {
  // The grid holds at most RECIPE_CAPACITY rows; the copy keeps to the table all the same, as
  // the table is what the drive functions index.
  const int rows = std::min(grid.RowCount(), RECIPE_CAPACITY);
  // Table rows past `rows` keep their old contents; only NumRows marks how many count.
  for (int i = 0; i < rows; ++i) recipe.RowData[i] = grid.ReadRow(i);
  recipe.NumRows = rows;
  recipe.NumberOfLayers = LeadingInteger(layers_text);
  recipe.HomePosition = LeadingFloat(home_text);
}

RecipeToSend TakeRecipeToSend(const CoilRecipe& recipe) {
  // A negative count gives an empty copy and one above capacity stops at the table's end, so
  // reading never leaves the tables.
  const std::int32_t coils = std::clamp(recipe.NumCoils, 0, RECIPE_CAPACITY);
  const std::int32_t rows = std::clamp(recipe.NumRows, 0, RECIPE_CAPACITY);
  return {recipe.NumberOfLayers, recipe.HomePosition, recipe.Direction,
          std::vector<std::int32_t>(recipe.Tension.get(), recipe.Tension.get() + coils),
          std::make_shared<const std::vector<RecipeRow>>(recipe.RowData.get(),
                                                         recipe.RowData.get() + rows)};
}

void StoreRecipeToSend(const RecipeToSend& sent, CoilRecipe& recipe) {
  recipe.NumberOfLayers = sent.NumberOfLayers;
  recipe.HomePosition = sent.HomePosition;
  recipe.Direction = sent.Direction;
  // Both counts come from the copy's own sizes, so they always match what was written into the
  // tables.
  recipe.NumCoils = static_cast<std::int32_t>(sent.Tension.size());
  std::copy(sent.Tension.begin(), sent.Tension.end(), recipe.Tension.get());
  recipe.NumRows = static_cast<std::int32_t>(sent.Rows->size());
  std::copy(sent.Rows->begin(), sent.Rows->end(), recipe.RowData.get());
}

void FillGridFromRecipe(const CoilRecipe& recipe, GridRows& grid) {
  grid.Assign(recipe.RowData.get(), recipe.NumRows);
}

std::string LayersText(const CoilRecipe& recipe) {
  return std::to_string(recipe.NumberOfLayers);
}

std::string HomePositionText(const CoilRecipe& recipe) {
  // Three decimals, so a HomePosition of 12.5 shows as "12.500".
  return FixedText(recipe.HomePosition, 3);
}

}  // namespace windrel
