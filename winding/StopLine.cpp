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
  // The stop line the drive is on or has just passed.
  const std::int32_t stopLine = IsStopLine(rows[current])       ? current
                                : IsStopLine(rows[current - 1]) ? current - 1
                                                                : -1;
  if (stopLine < 0) return {};
  // Once a pass: after a resume the drive moves on over the rows behind the same stop line, and
  // a report there would take Cycle Stop away while it winds them.
  if (state.StopLineReached != 0 || stopLine <= state.ReportedStopLine) return {};

  const ButtonStep step = ButtonStepFor(ButtonEvent::StopLineSeen);
  state.RecipeEditable = step.recipeEditable;
  state.StopLineReached = 1;
  state.LastRecipeStopLine = current;
  state.ReportedStopLine = stopLine;
  if (state.Cycle == CyclePhase::Running) state.Cycle = CyclePhase::Held;
  return {true, step};
}

}  // namespace windrel
