#include "ButtonStates.h"

#include <array>
#include <vector>

namespace windrel {

namespace {

enum Cell { E, D, u };  // enabled, disabled, unchanged

constexpr std::array<std::string_view, 11> kColumns = {
    RUN_COIL_BUTTON,    CYCLE_START_BUTTON, CYCLE_STOP_BUTTON,   CYCLE_RESUME_BUTTON,
    HOME_BUTTON,        ADD_ROW_BUTTON,     DELETE_ROW_BUTTON,   SAVE_COIL_BUTTON,
    DELETE_COIL_BUTTON, COIL_LIST,          SET_DIRECTION_BUTTON};

struct Row {
  ButtonEvent event;
  std::array<Cell, 11> cells;
  int recipeEditable;
};

// clang-format off
constexpr Row kTable[] = {
  //                          RUN  Start Stop Resume Home Add  Del  Save DelC List SetDir  Editable
  {ButtonEvent::SetDirection, {E,   D,    D,   D,     u,   u,   u,   u,   u,   u,   u},     -1},
  {ButtonEvent::RunCoil,      {D,   E,    D,   D,     u,   u,   u,   u,   u,   u,   u},      1},
  {ButtonEvent::CycleStart,   {u,   D,    E,   D,     D,   D,   D,   D,   D,   D,   D},      0},
  {ButtonEvent::CycleStop,    {u,   E,    D,   E,     E,   E,   E,   E,   E,   E,   E},      1},
  {ButtonEvent::CycleResume,  {u,   D,    E,   D,     D,   D,   D,   D,   D,   D,   D},      0},
  {ButtonEvent::StopLineSeen, {u,   E,    D,   E,     E,   E,   E,   E,   E,   E,   E},      1},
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
  for (const Row& row : kTable) {
    Built entry{row.event, {}, row.recipeEditable};
    for (std::size_t c = 0; c < kColumns.size(); ++c) {
      if (row.cells[c] != u) entry.changes.push_back({kColumns[c], row.cells[c] == E});
    }
    built.push_back(std::move(entry));
  }
  return built;
}

}  // namespace

ButtonStep ButtonStepFor(ButtonEvent event) {
  static const std::vector<Built> steps = Build();
  for (const Built& step : steps) {
    if (step.event == event) return {step.changes, step.recipeEditable};
  }
  return {};
}

}  // namespace windrel
