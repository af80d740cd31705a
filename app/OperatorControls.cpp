#include "OperatorControls.h"

#include <cctype>

namespace windrel::controls {

namespace {

// The labels of the live values and of the two recipe edits, which take control names.
constexpr std::string_view SPINDLE_SPEED_LABEL = "Spindle Speed Label";
constexpr std::string_view SPINDLE_POSITION_LABEL = "Spindle Position Label";
constexpr std::string_view LAYER_LABEL = "Layer Label";
constexpr std::string_view TRAVERSE_POSITION_LABEL = "Traverse Position Label";
constexpr std::string_view TRAVERSE_SPEED_LABEL = "Traverse Speed Label";
constexpr std::string_view NUMBER_OF_LAYERS_LABEL = "Number Of Layers Label";
constexpr std::string_view HOME_POSITION_LABEL = "Traverse Home Position Label";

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

}  // namespace

const std::array<std::string_view, 21> NAME_ELEMENTS = {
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

std::string LabelKey(std::string_view field) {
  return std::string(field) + " Label";
}

std::string ObjectNameFor(std::string_view key) {
  std::string name;
  for (const char c : key) {
    if (std::isalnum(static_cast<unsigned char>(c))) name += c;
  }
  return name;
}

std::span<const ButtonChange> EnableControlsTable(bool enable) {
  if (enable) return ENABLE_AGAIN;
  return DISABLE_ALL;
}

}  // namespace windrel::controls
