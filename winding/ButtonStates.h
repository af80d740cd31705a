// The operator window's one state machine of its cycle and recipe buttons: for each event, which
// controls become enabled or disabled and what RecipeEditable becomes. The window applies the
// changes; the functions that raise the events return them.
#pragma once

#include <span>
#include <string_view>

#include "GridRules.h"

namespace windrel {

enum class ButtonEvent {
  SetDirection,
  RunCoil,
  CycleStart,
  CycleStop,
  CycleResume,
  StopLineSeen,
  CoilComplete,
};

inline constexpr ButtonEvent ALL_BUTTON_EVENTS[] = {
    ButtonEvent::SetDirection, ButtonEvent::RunCoil,     ButtonEvent::CycleStart,
    ButtonEvent::CycleStop,    ButtonEvent::CycleResume, ButtonEvent::StopLineSeen,
    ButtonEvent::CoilComplete,
};

struct ButtonStep {
  // Controls the event switches, in the table's column order; the others stay as they are.
  std::span<const ButtonChange> changes;
  // RecipeEditable after the event: 0, 1, or -1 when the event leaves it.
  int recipeEditable = -1;
};

ButtonStep ButtonStepFor(ButtonEvent event);

}  // namespace windrel
