/*
 * Keeps the enable tables as constant arrays of key and enabled pairs, handed out as spans, and
 * derives label keys and object names from control keys.
 */
#include "OperatorControls.h"

#include <cctype>

namespace windrel::controls {

namespace {

// All 35 controls of the list, each with false.
constexpr ButtonChange DISABLE_ALL[] = {
    {RIGHT_ARROW, false},       {LEFT_ARROW, false},
    {AUTO_MODE, false},         {TRAVERSE_JOG_COUNT, false},
    {SPINDLE_JOG_COUNT, false}, {COIL_LIST, false},
    {TRAVERSE_SLIDER, false},   {TENSION_SPIN, false},
    {SPINDLE_SPEED, false},     {SPINDLE_POSITION, false},
    {COIL_COUNT, false},        {LAYER, false},
    {TRAVERSE_POSITION, false}, {TRAVERSE_SPEED, false},
    {TOTAL_COIL_COUNT, false},  {LAST_COIL_STARTED, false},
    {NUMBER_OF_LAYERS, false},  {HOME_POSITION, false},
    {TENSION, false},           {COIL_NUMBER, false},
    {TOP_COMING, false},        {TOP_GOING, false},
    {RUN_COIL, false},          {HOME, false},
    {ADD_ROW, false},           {DELETE_ROW, false},
    {CYCLE_START, false},       {CYCLE_STOP, false},
    {CYCLE_RESUME, false},      {RECIPE_GRID, false},
    {SET_DIRECTION, false},     {SAVE_COIL, false},
    {DELETE_COIL, false},       {TRAVERSE_JOG, false},
    {SPINDLE_JOG, false},
};

// The same list less RUN_COIL, the three cycle buttons and both jog arrows (29 entries), so
// EnableControls leaves those six as they are; TRAVERSE_SLIDER is listed with false, so enabling
// again keeps it disabled.
constexpr ButtonChange ENABLE_AGAIN[] = {
    {RIGHT_ARROW, true},
    {LEFT_ARROW, true},
    {AUTO_MODE, true},
    {TRAVERSE_JOG_COUNT, true},
    {SPINDLE_JOG_COUNT, true},
    {COIL_LIST, true},
    {TRAVERSE_SLIDER, false},
    {TENSION_SPIN, true},
    {SPINDLE_SPEED, true},
    {SPINDLE_POSITION, true},
    {COIL_COUNT, true},
    {LAYER, true},
    {TRAVERSE_POSITION, true},
    {TRAVERSE_SPEED, true},
    {TOTAL_COIL_COUNT, true},
    {LAST_COIL_STARTED, true},
    {NUMBER_OF_LAYERS, true},
    {HOME_POSITION, true},
    {TENSION, true},
    {COIL_NUMBER, true},
    {TOP_COMING, true},
    {TOP_GOING, true},
    {HOME, true},
    {ADD_ROW, true},
    {DELETE_ROW, true},
    {RECIPE_GRID, true},
    {SET_DIRECTION, true},
    {SAVE_COIL, true},
    {DELETE_COIL, true},
};

// Order matters: StartupTable keeps only the first three for a station not set up, so the cycle
// buttons must stay last.
constexpr ButtonChange STARTUP_SET_UP[] = {
    {RUN_COIL, false},    {TRAVERSE_JOG, false}, {SPINDLE_JOG, false},
    {CYCLE_START, false}, {CYCLE_STOP, false},   {CYCLE_RESUME, false},
};

}  // namespace

std::string LabelKey(std::string_view field) {
  // For example LabelKey("X") gives "X Label".
  return std::string(field) + " Label";
}

std::string ObjectNameFor(std::string_view key) {
  std::string name;
  for (const char c : key) {
    // The cast keeps bytes above 0x7F from reaching isalnum as negative values, which is
    // undefined; "Spindle Group" gives "SpindleGroup", an all-sign key gives an empty name, and
    // keys differing only in spaces or signs get the same name.
    if (std::isalnum(static_cast<unsigned char>(c))) name += c;
  }
  return name;
}

std::span<const ButtonChange> EnableControlsTable(bool enable) {
  if (enable) return ENABLE_AGAIN;
  return DISABLE_ALL;
}

std::span<const ButtonChange> StartupTable(bool setUp) {
  // The first three are the whole table of a station that is not set up.
  return std::span<const ButtonChange>(STARTUP_SET_UP).first(setUp ? 6 : 3);
}

}  // namespace windrel::controls
