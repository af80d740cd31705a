/*
 * Records what a command switched, so it can be put back later. RecordBefore copies the cycle
 * state and pairs each button change with the control's prior enabled state. ButtonsToRestore
 * later compares those pairs with the controls as they are now. RestoreCommandState copies the
 * saved fields back. changesAfter is not set here.
 */
#include "CommandUndo.h"

namespace windrel {

CommandUndo RecordBefore(const CycleState& state, std::span<const ButtonChange> changes,
                         const ControlEnabledNow& enabled) {
  CommandUndo undo;
  undo.before = state;
  for (const ButtonChange& change : changes) {
    // buttonsBefore[i] and buttonsAfter[i] describe the same control; both later functions rely on
    // this pairing by index.
    undo.buttonsBefore.push_back({change.button, enabled(change.button)});
    undo.buttonsAfter.push_back(change);
  }
  return undo;
}

std::vector<ButtonChange> ButtonsToRestore(const CommandUndo& undo,
                                           const ControlEnabledNow& enabled) {
  std::vector<ButtonChange> restore;
  for (std::size_t i = 0; i < undo.buttonsAfter.size() && i < undo.buttonsBefore.size(); ++i) {
    const ButtonChange& after = undo.buttonsAfter[i];
    const ButtonChange& before = undo.buttonsBefore[i];
    // Example: a button enabled before the touch is disabled by the command. It is re-enabled only
    // if it is still disabled now. A change that did not flip anything is skipped.
    if (before.enabled != after.enabled && enabled(after.button) == after.enabled) {
      restore.push_back(before);
    }
  }
  return restore;
}

void RestoreCommandState(const CommandUndo& undo, CycleState& state) {
  // Six fields are copied back; every other field of `state` keeps its current value.
  state.StopLineReached = undo.before.StopLineReached;
  state.LastRecipeStopLine = undo.before.LastRecipeStopLine;
  state.ReportedStopLine = undo.before.ReportedStopLine;
  state.RecipeEditable = undo.before.RecipeEditable;
  state.Cycle = undo.before.Cycle;
  state.ManualMode = undo.before.ManualMode;
}

}  // namespace windrel
