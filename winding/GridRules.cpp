/*
 * Applies the operator's add, delete and edit buttons to the grid and reports each outcome. It
 * also supplies the button changes that follow a recipe change or Set Direction. The functions
 * check editability, row count and selection, then call GridRows.
 */
#include "GridRules.h"

#include <array>

#include "ButtonStates.h"

namespace windrel {

std::span<const ButtonChange> RecipeChangedStep() {
  static constexpr std::array<ButtonChange, 5> CHANGES = {{{controls::CYCLE_START, false},
                                                           {controls::CYCLE_STOP, false},
                                                           {controls::CYCLE_RESUME, false},
                                                           {controls::RUN_COIL, false},
                                                           {controls::SET_DIRECTION, true}}};
  return CHANGES;
}

std::span<const ButtonChange> SetDirectionStep() {
  return ButtonStepFor(ButtonEvent::SetDirection).changes;
}

AddRowResult AddRow(GridRows& grid, bool recipe_editable) {
  const int pos = grid.RowCount();
  // While the recipe is not editable, an empty grid still gets its row: pos 0 passes, and any
  // other count is refused.
  if (!recipe_editable && pos != 0) return {AddRowOutcome::NotEditable};
  // Appending is always at a valid position, so the grid refuses only when it is full.
  if (!grid.InsertRow(pos)) return {AddRowOutcome::AtCapacity};
  grid.WriteRow(pos, RecipeRow{});
  return {AddRowOutcome::Added, pos};
}

DeleteRowOutcome DeleteRow(GridRows& grid, bool recipe_editable) {
  if (!recipe_editable) return DeleteRowOutcome::NotEditable;
  if (grid.RowCount() <= 1) return DeleteRowOutcome::LastRow;
  // With nothing selected, SelectedRow is -1, which GridRows::DeleteRow rejects, so the outcome is
  // NoSelection.
  if (!grid.DeleteRow(grid.SelectedRow())) return DeleteRowOutcome::NoSelection;
  return DeleteRowOutcome::Deleted;
}

EditRowOutcome EditRow(GridRows& grid, bool recipe_editable,
                       const std::function<bool(RecipeRow&)>& ask) {
  if (!recipe_editable) return EditRowOutcome::NotEditable;
  const int i = grid.SelectedRow();
  if (i < 0) return EditRowOutcome::NoSelection;
  const RecipeRow before = grid.ReadRow(i);
  RecipeRow row = before;
  const bool entered = ask(row);
  // On cancel the original values are written back, which still puts the cells into their column
  // formats.
  grid.WriteRow(i, entered ? row : before);
  return entered ? EditRowOutcome::Edited : EditRowOutcome::Cancelled;
}

}  // namespace windrel
