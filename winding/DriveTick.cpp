/*
 * Runs one drive tick: with associations loaded, polls, takes the live values and checks the stop
 * line while polling is enabled, then pulses every time; a counted coil sets the recipe's
 * editability and returns the cycle to Idle.
 */
#include "DriveTick.h"

namespace windrel {

void TakeLiveValues(const PollResult& poll, CycleState& state) {
  // The order matches poll.values, so index 2 is the layer.
  float* const live[] = {&state.SpindleSpeed, &state.SpindlePosition, &state.Layer,
                         &state.TraversePosition, &state.TraverseSpeed};
  for (std::size_t i = 0; i < poll.values.size(); ++i) {
    // A failed read leaves its stored value unchanged.
    if (poll.values[i]) *live[i] = *poll.values[i];
  }
}

DriveTickResult DriveTick(const DriveAccess& access, bool controlDataLoaded, CoilRecipe& recipe,
                          CycleState& state, PulseState& pulse) {
  DriveTickResult result;
  if (!controlDataLoaded) return result;
  if (state.DrivePollingEnabled == 1) {
    access.link.Flush();
    result.polled = true;
    result.poll = PollPass(access, recipe);
    TakeLiveValues(result.poll, state);
    result.stopLine = StopLineCheck(recipe, state);
  }
  result.pulse = PulsePass(access, pulse);
  if (result.pulse.coilCounted) {
    state.RecipeEditable = result.pulse.buttons.recipeEditable;
    state.Cycle = CyclePhase::Idle;
  }
  return result;
}

}  // namespace windrel
