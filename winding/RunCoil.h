// RUN COIL: the recipe on the screen goes into krmdata and then to the drive program (the
// "group write" of controls 12 to 17 and the first rows of the queue).
#pragma once

#include <string_view>

#include "ButtonStates.h"
#include "CoilRecipe.h"
#include "CycleState.h"
#include "DriveAccess.h"
#include "GridRows.h"

namespace windrel {

// The window state of RUN COIL: LastRecipeStopLine -1, RecipeEditable 1, polling on. Returns
// the button changes.
ButtonStep RunCoilStep(CycleState& state);

// The part on the window's thread: RunCoilStep, then layers and home position from their field
// texts and the grid's rows (never more than the recipe's table holds) into the window's recipe.
// Returns the button changes; the window also sets and shows the start time (CoilStarted and
// CoilStartText). The transfer then works on a copy of that recipe (RecipeToSend), which the drive
// side streams from whatever the window loads or edits meanwhile.
ButtonStep RunCoilStart(CycleState& state, CoilRecipe& recipe, const GridRows& grid,
                        std::string_view layersText, std::string_view homeText);

// The transfer, with success logging suspended throughout, in the order 12, 13, 15, 14, 16-A,
// 16-D, rows, 17. Afterwards CurrentRow is 0 and RowsSent counts the first rows the drive
// acknowledged; the drive tick delivers the others.
void RunCoilTransfer(const DriveAccess& access, CoilRecipe& recipe);

// Rows 0..3 (fewer in a shorter recipe) into slots 0..3, in order, each a checked call, up to
// the first row the drive did not acknowledge. RowToSend and QueueSlot start from 0. RowsSent
// ends at the number of rows delivered, or at `alreadyPlaced` when more rows than that were in
// their slots before: a refused copy of a row leaves the same row there. Shared by RUN COIL
// (nothing placed) and Cycle Start.
void InitialQueueFill(const DriveAccess& access, CoilRecipe& recipe, int alreadyPlaced = 0);

}  // namespace windrel
