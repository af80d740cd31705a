// Moving a recipe between `krmdata` and the operator's working copy (the grid and the layers
// and home position edits).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "CoilRecipe.h"
#include "GridRows.h"

namespace windrel {

// Save Coil's capture: NumRows and RowData from the grid as read back, NumberOfLayers from the
// layers text as atoi reads it, HomePosition from the home text as atof reads it (float32).
// Direction and Tension are already current and stay as they are.
void CaptureWorkingCopy(const GridRows& grid, std::string_view layers_text,
                        std::string_view home_text, CoilRecipe& recipe);
// What RUN COIL sends of a recipe, taken on the window's thread: only the rows and tensions the
// recipe holds, never its whole tables.
struct RecipeToSend {
  std::int32_t NumberOfLayers = 0;
  float HomePosition = 0.0f;
  std::int32_t Direction = 0;
  std::vector<std::int32_t> Tension;
  std::shared_ptr<const std::vector<RecipeRow>> Rows;
};
RecipeToSend TakeRecipeToSend(const CoilRecipe& recipe);
// Into the drive side's recipe; its streaming fields stay as they are.
void StoreRecipeToSend(const RecipeToSend& sent, CoilRecipe& recipe);

// Fills the grid with the recipe's rows in recipe order, nothing selected. A row count outside
// 0..RECIPE_CAPACITY is clamped into it by the grid.
void FillGridFromRecipe(const CoilRecipe& recipe, GridRows& grid);

// The texts the layers and home position edits show for a loaded recipe.
std::string LayersText(const CoilRecipe& recipe);
std::string HomePositionText(const CoilRecipe& recipe);

}  // namespace windrel
