// The operator window's one state machine of its cycle and recipe buttons: for each event, which
// controls become enabled or disabled and what RecipeEditable becomes. The window applies the
// changes; the functions that raise the events return them.
#pragma once

#include <span>
#include <string_view>

#include "GridRules.h"

namespace windrel {

// Controls the table switches besides those of GridRules.h, named by their default captions.
inline constexpr std::string_view HOME_BUTTON = "Home";
inline constexpr std::string_view ADD_ROW_BUTTON = "Add Row";
inline constexpr std::string_view DELETE_ROW_BUTTON = "Delete Row";
inline constexpr std::string_view SAVE_COIL_BUTTON = "Save Coil";
inline constexpr std::string_view DELETE_COIL_BUTTON = "Delete Coil";
inline constexpr std::string_view COIL_LIST = "Select Coil To Run";

enum class ButtonEvent {
  SetDirection,
  RunCoil,
  CycleStart,
  CycleStop,
  CycleResume,
  StopLineSeen,
  CoilComplete,
};

struct ButtonStep {
  // Controls the event switches, in the table's column order; the others stay as they are.
  std::span<const ButtonChange> changes;
  // RecipeEditable after the event: 0, 1, or -1 when the event leaves it.
  int recipeEditable = -1;
};

ButtonStep ButtonStepFor(ButtonEvent event);

}  // namespace windrel
