#include <algorithm>

#include "DriveTick.h"
#include "DriveValueText.h"
#include "SharedInt.h"

namespace windrel {

bool IsStopLine(const RecipeRow& row) {
  return TruncateToInt32(row.Position) == -1;
}

StopLineResult StopLineCheck(const CoilRecipe& recipe, CycleState& state) {
  const int current = SharedLoad(recipe.CurrentRow);
  // Only rows the recipe holds: a current row from elsewhere never indexes past them.
  if (current <= 0 || current >= std::min(recipe.NumRows, RECIPE_CAPACITY)) return {};
  if (!IsStopLine(recipe.RowData[current - 1]) && !IsStopLine(recipe.RowData[current])) return {};
  if (state.StopLineReached != 0 || state.LastRecipeStopLine == current) return {};

  const ButtonStep step = ButtonStepFor(ButtonEvent::StopLineSeen);
  state.RecipeEditable = step.recipeEditable;
  state.StopLineReached = 1;
  state.LastRecipeStopLine = current;
  return {true, step};
}

}  // namespace windrel
