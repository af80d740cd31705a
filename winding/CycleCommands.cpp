#include "CycleCommands.h"

#include <algorithm>

#include "DebugCheck.h"
#include "DriveParameters.h"
#include "DriveValueText.h"
#include "RunCoil.h"
#include "SharedInt.h"

namespace windrel {

namespace {

constexpr int CYCLE_START_REGISTER = 5;
constexpr int CYCLE_STOP_REGISTER = 6;
constexpr int CYCLE_RESUME_REGISTER = 7;
constexpr int MODE_REGISTER = 10;
constexpr int ROWS_REGISTER = 15;
constexpr int HOME_REGISTER = 17;
constexpr int CURRENT_ROW_REGISTER = 27;

ButtonStep Apply(ButtonEvent event, CycleState& state) {
  const ButtonStep step = ButtonStepFor(event);
  if (step.recipeEditable >= 0) state.RecipeEditable = step.recipeEditable;
  return step;
}

}  // namespace

ButtonStep CycleStartStep(CycleState& state) {
  state.StopLineReached = 0;
  state.LastRecipeStopLine = -1;
  return Apply(ButtonEvent::CycleStart, state);
}

void CycleStartWrites(const DriveAccess& access, CoilRecipe& recipe) {
  DebugLogSuspend();
  // The start command goes out before the queue is refilled.
  WRITE_REGISTER(access, CYCLE_START_REGISTER, CYCLE_START_VALUE);
  WRITE_REGISTER(access, ROWS_REGISTER, SignedText(std::clamp(recipe.NumRows, 0, RECIPE_CAPACITY)));
  SharedStore(recipe.CurrentRow, 0);
  WRITE_REGISTER(access, CURRENT_ROW_REGISTER, "+0");
  InitialQueueFill(access, recipe);
  DebugLogResume();
}

ButtonStep OnCycleStart(const DriveAccess& access, CoilRecipe& recipe, CycleState& state) {
  const ButtonStep step = CycleStartStep(state);
  CycleStartWrites(access, recipe);
  return step;
}

ButtonStep CycleStopStep(CycleState& state) {
  return Apply(ButtonEvent::CycleStop, state);
}

void CycleStopWrites(const DriveAccess& access) {
  DebugLogSuspend();
  WRITE_REGISTER(access, CYCLE_STOP_REGISTER, CYCLE_STOP_VALUE);
  DebugLogResume();
}

ButtonStep OnCycleStop(const DriveAccess& access, CycleState& state) {
  const ButtonStep step = CycleStopStep(state);
  CycleStopWrites(access);
  return step;
}

ButtonStep CycleResumeStep(CycleState& state) {
  return Apply(ButtonEvent::CycleResume, state);
}

void CycleResumeWrites(const DriveAccess& access, CycleState& state) {
  DebugLogSuspend();
  if (state.StopLineReached == 1) {
    const std::int32_t stopLine = state.LastRecipeStopLine;
    if (stopLine < 0) {
      access.messages.ShowMessage(std::string(NEGATIVE_STOP_LINE_MESSAGE));
    } else {
      WRITE_REGISTER(access, CURRENT_ROW_REGISTER, SignedText(stopLine));
      state.StopLineReached = 0;
    }
  }
  WRITE_REGISTER(access, CYCLE_RESUME_REGISTER, CYCLE_RESUME_VALUE);
  DebugLogResume();
}

ButtonStep OnCycleResume(const DriveAccess& access, CycleState& state) {
  const ButtonStep step = CycleResumeStep(state);
  CycleResumeWrites(access, state);
  return step;
}

ModeStep AutoManualStep(CycleState& state) {
  const std::int32_t manual = state.ManualMode == 0 ? 1 : 0;
  state.ManualMode = manual;
  return {manual, manual ? MANUAL_MODE_CAPTION : AUTO_MODE_CAPTION, manual == 1};
}

void AutoManualWrites(const DriveAccess& access, std::int32_t manualMode) {
  DebugLogSuspend();
  WRITE_REGISTER(access, MODE_REGISTER, SignedText(manualMode));
  DebugLogResume();
}

ModeStep OnAutoManual(const DriveAccess& access, CycleState& state) {
  const ModeStep step = AutoManualStep(state);
  AutoManualWrites(access, step.manualMode);
  return step;
}

void OnHome(const DriveAccess& access) {
  DebugLogSuspend();
  WRITE_REGISTER(access, HOME_REGISTER, "+1");
  DebugLogResume();
}

ResetResult OnReset(History& history, RegistryStore& store, const CycleState& state,
                    const CoilRecipe& recipe) {
  ResetResult result;
  result.saved = ResetCoilCount(history, store);
  result.status =
      RefreshStatusTexts(state.Live(), history, recipe.NumberOfLayers, recipe.HomePosition);
  return result;
}

}  // namespace windrel
