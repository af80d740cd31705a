// What the operator's row buttons do to the grid, and which buttons change with it. Plain
// functions over the grid so the window only shows their outcome.
#pragma once

#include <functional>
#include <span>
#include <string_view>

#include "ControlNames.h"
#include "GridRows.h"

namespace windrel {

inline constexpr std::string_view RECIPE_FULL_MESSAGE = "The recipe holds at most 50000 rows.";

struct ButtonChange {
  std::string_view button;  // a name of ControlNames.h
  bool enabled;
};

// After rows were added, deleted or edited, and after a recipe was loaded: the drive must be
// given the recipe again, so the direction has to be confirmed before RUN COIL.
std::span<const ButtonChange> RecipeChangedStep();
// Set Direction: RUN COIL becomes available, the cycle buttons wait for it.
std::span<const ButtonChange> SetDirectionStep();

enum class AddRowOutcome {
  Added,
  NotEditable,  // a cycle runs and the grid has rows: nothing happened
  AtCapacity,   // refused: the grid already holds RECIPE_CAPACITY rows
};

struct AddRowResult {
  AddRowOutcome outcome;
  int row = -1;  // the new row, to highlight and scroll into view

  // Run RecipeChangedStep() when true.
  bool RecipeChanged() const { return outcome == AddRowOutcome::Added; }
  // For the operator, when refused at capacity; empty otherwise.
  std::string_view Message() const {
    return outcome == AddRowOutcome::AtCapacity ? RECIPE_FULL_MESSAGE : std::string_view();
  }
};

// Appends a zero row. While the recipe is not editable, only an empty grid gets its row.
AddRowResult AddRow(GridRows& grid, bool recipe_editable);

enum class DeleteRowOutcome {
  Deleted,
  NotEditable,  // a cycle runs: nothing happened
  LastRow,      // the grid never loses its last row
  NoSelection,
};

// Deletes the selected row. The recipe changed only when the outcome is Deleted.
DeleteRowOutcome DeleteRow(GridRows& grid, bool recipe_editable);

enum class EditRowOutcome {
  Edited,     // the operator entered new values: run RecipeChangedStep()
  Cancelled,  // the row was rewritten unchanged
  NotEditable,
  NoSelection,
};

// Edits the selected row. `ask` is shown the row read back from the grid and returns true when
// the operator entered values into it. The row is written back either way, so its cells are
// in the column formats afterwards.
EditRowOutcome EditRow(GridRows& grid, bool recipe_editable,
                       const std::function<bool(RecipeRow&)>& ask);

}  // namespace windrel
