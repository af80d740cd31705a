/*
 * Turns the button table into the control changes each event makes and hands them out by event.
 * Build runs once, on the first call to ButtonStepFor, and keeps only the cells that are not U,
 * each paired with its column's control name. ButtonStepFor searches that stored list in order and
 * returns a span into it; the list is static and never changed, so the span stays valid.
 */
#include "ButtonStates.h"

#include <array>
#include <vector>

namespace windrel {

namespace {

enum Cell { E, D, U };  // enabled, disabled, unchanged

// The cells of every TABLE row are read in this order, so a column added here needs a cell in each
// row at the same place.
constexpr std::array<std::string_view, 11> COLUMNS = {
    controls::RUN_COIL,    controls::CYCLE_START, controls::CYCLE_STOP,   controls::CYCLE_RESUME,
    controls::HOME,        controls::ADD_ROW,     controls::DELETE_ROW,   controls::SAVE_COIL,
    controls::DELETE_COIL, controls::COIL_LIST,   controls::SET_DIRECTION};

struct Row {
  ButtonEvent event;
  std::array<Cell, 11> cells;
  int recipeEditable;
};

// clang-format off
constexpr Row TABLE[] = {
  //                          RUN  Start Stop Resume Home Add  Del  Save DelC List SetDir  Editable
  {ButtonEvent::SetDirection, {E,   D,    D,   D,     U,   U,   U,   U,   U,   U,   U},     -1},
  {ButtonEvent::RunCoil,      {D,   E,    D,   D,     U,   U,   U,   U,   U,   U,   U},      1},
  {ButtonEvent::CycleStart,   {U,   D,    E,   D,     D,   D,   D,   D,   D,   D,   D},      0},
  {ButtonEvent::CycleStop,    {U,   E,    D,   E,     E,   E,   E,   E,   E,   E,   E},      1},
  {ButtonEvent::CycleResume,  {U,   D,    E,   D,     D,   D,   D,   D,   D,   D,   D},      0},
  {ButtonEvent::StopLineSeen, {U,   E,    D,   E,     E,   E,   E,   E,   E,   E,   E},      1},
  {ButtonEvent::CoilComplete, {D,   D,    D,   D,     E,   E,   E,   E,   E,   E,   E},      0},
};
// clang-format on

struct Built {
  ButtonEvent event;
  std::vector<ButtonChange> changes;
  int recipeEditable;
};

std::vector<Built> Build() {
  std::vector<Built> built;
  for (const Row& row : TABLE) {
    Built entry{row.event, {}, row.recipeEditable};
    for (std::size_t c = 0; c < COLUMNS.size(); ++c) {
      // For CycleStart, RUN is U and is skipped, leaving ten changes: Start disabled, Stop enabled
      // and the other eight disabled.
      if (row.cells[c] != U) entry.changes.push_back({COLUMNS[c], row.cells[c] == E});
    }
    built.push_back(std::move(entry));
  }
  return built;
}

}  // namespace

ButtonStep ButtonStepFor(ButtonEvent event) {
  static const std::vector<Built> STEPS = Build();
  for (const Built& step : STEPS) {
    if (step.event == event) return {step.changes, step.recipeEditable};
  }
  // An event with no row gets no changes and a recipeEditable of -1, so nothing is switched.
  return {};
}

}  // namespace windrel
