// What an operator's command switched in the window at the touch, kept with the command until
// its drive part reports. When the drive is known not to have acted, the window goes back to
// how it was before the touch: the buttons the command switched and its fields of the cycle
// state. Window's thread only; a drive job carries a copy and hands it back unread.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "CycleState.h"
#include "GridRules.h"

namespace windrel {

// Whether a control of the window is enabled now.
using ControlEnabledNow = std::function<bool(std::string_view control)>;

struct CommandUndo {
  CycleState before;                        // the window's cycle state before the touch
  std::vector<ButtonChange> buttonsBefore;  // each control the command switched, as it was
  std::vector<ButtonChange> buttonsAfter;   // and as the command left it
  // The window's count of state changes once the command's own was made: a later command or
  // tick that changed the window since owns it, and nothing is put back.
  std::uint64_t changesAfter = 0;
};

// Taken before the command's step `changes` is applied.
CommandUndo RecordBefore(const CycleState& state, std::span<const ButtonChange> changes,
                         const ControlEnabledNow& enabled);

// The switches that put back each control still as the command left it; one that something
// else has switched since keeps its state.
std::vector<ButtonChange> ButtonsToRestore(const CommandUndo& undo,
                                           const ControlEnabledNow& enabled);

// Puts back the fields a command changes: StopLineReached, LastRecipeStopLine, RecipeEditable,
// the cycle's phase and ManualMode.
void RestoreCommandState(const CommandUndo& undo, CycleState& state);

}  // namespace windrel
