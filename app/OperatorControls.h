// The operator window's controls by key. A key is what the operator reads on a control by
// default (a button's caption) or, for a control without a caption of its own, what it shows;
// the control's object name is its key without spaces and signs ("RUN COIL" -> "RUNCOIL"), so
// tests, UI automation and the state tables name controls one way. The tables of which controls
// change together are data here, applied by the window in one place.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "GridRules.h"

namespace windrel::controls {

// Live values (edits) and their labels; a label's key is its field's key + " Label".
inline constexpr std::string_view SPINDLE_SPEED = "Spindle Speed";
inline constexpr std::string_view SPINDLE_POSITION = "Spindle Position";
inline constexpr std::string_view LAYER = "Layer";
inline constexpr std::string_view TRAVERSE_POSITION = "Traverse Position";
inline constexpr std::string_view TRAVERSE_SPEED = "Traverse Speed";
inline constexpr std::string_view TRAVERSE_SLIDER = "Traverse Slider";
inline constexpr std::string_view LEFT_ARROW = "Left Arrow";
inline constexpr std::string_view RIGHT_ARROW = "Right Arrow";

// Counters and history.
inline constexpr std::string_view COIL_COUNT = "Coil Count";
inline constexpr std::string_view RESET = "Reset";
inline constexpr std::string_view TOTAL_COIL_COUNT = "Total Coil Count";
inline constexpr std::string_view LAST_COIL_STARTED = "Last Coil Started";

// Cycle and mode buttons; the captions of GridRules name the same buttons.
inline constexpr std::string_view AUTO_MODE = "Auto Mode";
inline constexpr std::string_view CYCLE_START = CYCLE_START_BUTTON;
inline constexpr std::string_view CYCLE_STOP = CYCLE_STOP_BUTTON;
inline constexpr std::string_view CYCLE_RESUME = CYCLE_RESUME_BUTTON;
inline constexpr std::string_view RUN_COIL = RUN_COIL_BUTTON;
inline constexpr std::string_view HOME = "Home";

// Jogging: a group per axis with its counter and its press-and-hold arrows.
inline constexpr std::string_view TRAVERSE_JOG_GROUP = "Traverse Jog Group";
inline constexpr std::string_view SPINDLE_JOG_GROUP = "Spindle Jog Group";
inline constexpr std::string_view TRAVERSE_JOG_COUNT = "Traverse Jog Count";
inline constexpr std::string_view SPINDLE_JOG_COUNT = "Spindle Jog Count";
inline constexpr std::string_view TRAVERSE_JOG = "Traverse Jog";
inline constexpr std::string_view SPINDLE_JOG = "Spindle Jog";

// Coil selection.
inline constexpr std::string_view COIL_LIST = "Select Coil To Run";
inline constexpr std::string_view SAVE_COIL = "Save Coil";
inline constexpr std::string_view DELETE_COIL = "Delete Coil";

// Coil set-up.
inline constexpr std::string_view RECIPE_GRID = "Recipe Grid";
inline constexpr std::string_view ADD_ROW = "Add Row";
inline constexpr std::string_view DELETE_ROW = "Delete Row";
inline constexpr std::string_view NUMBER_OF_LAYERS = "Number Of Layers";
inline constexpr std::string_view HOME_POSITION = "Traverse Home Position";
inline constexpr std::string_view COIL_NUMBER = "Coil Number";
inline constexpr std::string_view TENSION = "Tension";
inline constexpr std::string_view TENSION_SPIN = "Tension Spin";
inline constexpr std::string_view TOP_COMING = "Top Coming (CCW)";
inline constexpr std::string_view TOP_GOING = "Top Going (CW)";
inline constexpr std::string_view SET_DIRECTION = SET_DIRECTION_BUTTON;

inline constexpr std::string_view LOGO = "KR Logo";
inline constexpr std::string_view ABOUT = "About Korvane...";

// The label of a field: its key + " Label".
std::string LabelKey(std::string_view field);
// A control's object name: its key without anything but letters and digits.
std::string ObjectNameFor(std::string_view key);

// The window element that shows each of the 21 control names Name[0]..Name[20]; empty for the
// five grid columns (names 12 to 16), which are headings rather than element texts.
extern const std::array<std::string_view, 21> NAME_ELEMENTS;
inline constexpr int FIRST_COLUMN_NAME = 12;

// What EnableControls changes: with 0 every control of the list is disabled; with 1 they are
// enabled again, except that the traverse slider (a display) stays disabled and RUN COIL, the
// cycle buttons and the jog arrows are left to the commands that own them.
std::span<const ButtonChange> EnableControlsTable(bool enable);

}  // namespace windrel::controls
