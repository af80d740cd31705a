/*
 * Starts a coil from the window's recipe. The window step clears the stop-line marks, sets the
 * cycle to idle, turns drive polling on and copies the grid and field texts into the recipe. The
 * transfer then writes the drive registers in a fixed order and raises register 16 last.
 * InitialQueueFill fills the row-queue slots until the drive refuses a row, and leaves RowsSent
 * where the drive tick resumes streaming.
 */
#include "RunCoil.h"

#include <algorithm>

#include "DebugCheck.h"
#include "DriveParameters.h"
#include "DriveValueText.h"
#include "RecipeCapture.h"
#include "RowAccount.h"
#include "SendGridRow.h"
#include "TensionList.h"

namespace windrel {

ButtonStep RunCoilStep(CycleState& state) {
  state.LastRecipeStopLine = -1;
  state.ReportedStopLine = -1;
  state.Cycle = CyclePhase::Idle;
  const ButtonStep step = ButtonStepFor(ButtonEvent::RunCoil);
  state.RecipeEditable = step.recipeEditable;
  state.DrivePollingEnabled = 1;
  return step;
}

ButtonStep RunCoilStart(CycleState& state, CoilRecipe& recipe, const GridRows& grid,
                        std::string_view layersText, std::string_view homeText) {
  const ButtonStep step = RunCoilStep(state);
  CaptureWorkingCopy(grid, layersText, homeText, recipe);
  return step;
}

void InitialQueueFill(const DriveAccess& access, CoilRecipe& recipe, int alreadyPlaced) {
  recipe.RowsSent = alreadyPlaced;
  recipe.RowToSend = 0;
  recipe.QueueSlot = 0;
  // NumRows 2 fills two slots and NumRows 10 fills ROW_QUEUE_ROWS. A negative count sends nothing
  // and leaves RowsSent at alreadyPlaced.
  const int rows = std::clamp(recipe.NumRows, 0, ROW_QUEUE_ROWS);
  const std::string queueStart = access.associations.RegisterText(25);
  const std::string code =
      CodeText("SendGridRow(&(DriveController), mem_addr, &(krmdata.RowData[i]))", access.onWorker);
  for (int i = 0; i < rows && !Stopping(access); ++i) {
    const std::string mem_addr = QueueSlotAddress(queueStart, i);
    const int sent = SendGridRow(access.link, mem_addr, recipe.RowData[i]);
    DebugCheck(sent, code, __FILE__, __LINE__);
    NoteRowWritten(access, i, sent != 0);
    // Only delivered rows count; the drive tick sends this one again, and the rows after it
    // in order, before the drive reaches them.
    if (!sent) break;
    // With alreadyPlaced 3, delivering row 0 still leaves RowsSent at 3, so rows already in their
    // slots are not sent again.
    recipe.RowsSent = std::max(i + 1, alreadyPlaced);
  }
}

void RunCoilTransfer(const DriveAccess& access, CoilRecipe& recipe) {
  DebugLogSuspend();
  WRITE_REGISTER(access, 11, SignedText(recipe.NumberOfLayers));
  WRITE_REGISTER(access, 12, ScaledText(recipe.HomePosition, HOME_POSITION_SCALE));
  WRITE_REGISTER(access, 14, SignedText(recipe.Direction));
  // The clamp keeps the lambda's Tension index inside RECIPE_CAPACITY.
  const std::int32_t numCoils = std::clamp(recipe.NumCoils, 0, RECIPE_CAPACITY);
  WriteTensionList(access, numCoils, [&recipe](std::int32_t coil) { return recipe.Tension[coil]; });
  WRITE_REGISTER(access, 15, SignedText(std::clamp(recipe.NumRows, 0, RECIPE_CAPACITY)));
  recipe.CurrentRow = 0;
  WRITE_REGISTER(access, 27, "+0");
  // The parameters and the first rows are in place before register 16 goes to +1. The start-up
  // transfer leaves that register at +0.
  InitialQueueFill(access, recipe);
  WRITE_REGISTER(access, 16, "+1");
  DebugLogResume();
}

}  // namespace windrel
