#include <algorithm>

#include "DriveTick.h"
#include "DriveValueText.h"

namespace windrel {

bool IsStopLine(const RecipeRow& row) {
  return TruncateToInt32(row.Position) == -1;
}

StopLineResult StopLineCheck(const CoilRecipe& recipe, CycleState& state) {
  return StopLineCheck(recipe.RowData.get(), std::min(recipe.NumRows, RECIPE_CAPACITY),
                       recipe.CurrentRow, state);
}

StopLineResult StopLineCheck(const RecipeRow* rows, std::int32_t numRows, std::int32_t current,
                             CycleState& state) {
  // Only rows the recipe holds: a current row from elsewhere never indexes past them.
  if (current <= 0 || current >= numRows) return {};
  if (!IsStopLine(rows[current - 1]) && !IsStopLine(rows[current])) return {};
  if (state.StopLineReached != 0 || state.LastRecipeStopLine == current) return {};

  const ButtonStep step = ButtonStepFor(ButtonEvent::StopLineSeen);
  state.RecipeEditable = step.recipeEditable;
  state.StopLineReached = 1;
  state.LastRecipeStopLine = current;
  if (state.Cycle == CyclePhase::Running) state.Cycle = CyclePhase::Held;
  return {true, step};
}

}  // namespace windrel
