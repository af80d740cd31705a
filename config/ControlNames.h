// The operator window's controls by name: the one list that the window's panels, its state
// tables, the winding core's button steps and the default control names all read. A name is
// what the operator reads on a control by default (a button's caption) or, for a control
// without a caption of its own, what it shows; a label is named after its field + " Label".
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace windrel::controls {

// Live values (edits), the traverse slider and its direction arrows.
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
inline constexpr std::string_view PRODUCTION = "Production";
inline constexpr std::string_view TRENDS = "Trends";

// Cycle and mode buttons.
inline constexpr std::string_view AUTO_MODE = "Auto Mode";
inline constexpr std::string_view CYCLE_START = "Cycle Start";
inline constexpr std::string_view CYCLE_STOP = "Cycle Stop";
inline constexpr std::string_view CYCLE_RESUME = "Cycle Resume";
inline constexpr std::string_view RUN_COIL = "RUN COIL";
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
inline constexpr std::string_view SET_DIRECTION = "Set Direction";

inline constexpr std::string_view LOGO = "KR Logo";
inline constexpr std::string_view ABOUT = "About Korvane...";

// The labels that take control names.
inline constexpr std::string_view SPINDLE_SPEED_LABEL = "Spindle Speed Label";
inline constexpr std::string_view SPINDLE_POSITION_LABEL = "Spindle Position Label";
inline constexpr std::string_view LAYER_LABEL = "Layer Label";
inline constexpr std::string_view TRAVERSE_POSITION_LABEL = "Traverse Position Label";
inline constexpr std::string_view TRAVERSE_SPEED_LABEL = "Traverse Speed Label";
inline constexpr std::string_view NUMBER_OF_LAYERS_LABEL = "Number Of Layers Label";
inline constexpr std::string_view HOME_POSITION_LABEL = "Traverse Home Position Label";

// The window element that shows each of the 21 control names Name[0]..Name[20]; empty for the
// five grid columns (names 12 to 16), which are headings rather than element texts.
inline constexpr std::array<std::string_view, 21> NAME_ELEMENTS = {
    SPINDLE_SPEED_LABEL,
    SPINDLE_POSITION_LABEL,
    LAYER_LABEL,
    TRAVERSE_POSITION_LABEL,
    TRAVERSE_SPEED_LABEL,
    CYCLE_START,
    CYCLE_STOP,
    CYCLE_RESUME,
    TRAVERSE_JOG_GROUP,
    SPINDLE_JOG_GROUP,
    NUMBER_OF_LAYERS_LABEL,
    HOME_POSITION_LABEL,
    {},
    {},
    {},
    {},
    {},
    RUN_COIL,
    HOME,
    ADD_ROW,
    DELETE_ROW,
};
inline constexpr int FIRST_COLUMN_NAME = 12;

}  // namespace windrel::controls
