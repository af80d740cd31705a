#include "CycleCommands.h"

#include <algorithm>
#include <array>

#include "DebugCheck.h"
#include "DriveParameters.h"
#include "DriveValueText.h"
#include "ReplyNormalise.h"
#include "RowAccount.h"
#include "RowStreaming.h"
#include "RunCoil.h"
#include "SendGridRow.h"

namespace windrel {

namespace {

constexpr int CYCLE_START_REGISTER = 5;
constexpr int CYCLE_STOP_REGISTER = 6;
constexpr int CYCLE_RESUME_REGISTER = 7;
constexpr int MODE_REGISTER = 10;
constexpr int ROWS_REGISTER = 15;
constexpr int HOME_REGISTER = 17;
constexpr int CURRENT_ROW_REGISTER = 27;
// The current-row register's value when no row runs.
constexpr const char* NO_ROW_VALUE = "-1";

// Rows 0 to RowsSent - 1 are in their slots, in order, as long as no row past the first four
// has taken a slot over. After RUN COIL that lost row 0, or when a cycle stopped on a later row
// starts again from row 0, none is.
int RowsInTheirSlots(const CoilRecipe& recipe) {
  const int sent = recipe.RowsSent;
  return sent >= 1 && sent <= ROW_QUEUE_ROWS ? sent : 0;
}

bool SendRowZero(const DriveAccess& access, const CoilRecipe& recipe) {
  if (Stopping(access)) return false;
  const std::string code =
      CodeText("SendGridRow(&(DriveController), mem_addr, &(krmdata.RowData[0]))", access.onWorker);
  const int sent = SendGridRow(
      access.link, QueueSlotAddress(access.associations.RegisterText(25), 0), recipe.RowData[0]);
  DebugCheck(sent, code, __FILE__, __LINE__);
  NoteRowWritten(access, 0, sent != 0);
  return sent != 0;
}

// Association `index` read as a whole number; nothing when the drive did not answer.
std::optional<std::int32_t> ReadWhole(const DriveAccess& access, int index) {
  if (Stopping(access)) return std::nullopt;
  std::array<unsigned char, 100> data{};
  const LinkResult read = access.link.Read(SPINDLE_ADDRESS, access.associations.RegisterText(index),
                                           data.data(), DATA_SIZE);
  if (!read.Ok()) return std::nullopt;
  return ReplyInteger(ReplyText(data.data(), DATA_SIZE));
}

// After a start whose answer was lost: a drive that took it shows a row (it runs row 0 at
// once), and one that still holds the command in its register has it and will act on it. Neither
// yet (or the command register unreadable): a slow program may still start, so the next polls
// look again (Pending); the row they read decides.
CommandOutcome StartReadBack(const DriveAccess& access, CommandOutcome unanswered) {
  const std::optional<std::int32_t> row = ReadWhole(access, CURRENT_ROW_REGISTER);
  if (!row) return unanswered;
  if (*row >= 0) return {};
  if (ReadWhole(access, CYCLE_START_REGISTER) == 1) return {};
  return {DriveActed::Pending, unanswered.reason + ", and the drive shows no row running yet"};
}

CommandOutcome Superseded() {
  return {DriveActed::Superseded, "a Cycle Stop touched after it went to the drive first"};
}

ButtonStep Apply(ButtonEvent event, CycleState& state) {
  const ButtonStep step = ButtonStepFor(event);
  if (step.recipeEditable >= 0) state.RecipeEditable = step.recipeEditable;
  return step;
}

}  // namespace

bool CycleStartRestarts(const CycleState& state) {
  return state.Cycle == CyclePhase::Held;
}

ButtonStep CycleStartStep(CycleState& state) {
  state.StopLineReached = 0;
  state.LastRecipeStopLine = -1;
  state.ReportedStopLine = -1;
  state.Cycle = CyclePhase::Running;
  return Apply(ButtonEvent::CycleStart, state);
}

CommandOutcome CycleStartWrites(const DriveAccess& access, CoilRecipe& recipe) {
  DebugLogSuspend();
  // The drive takes row 0 from slot 0 the moment it starts, before the refill below can reach
  // the slot. Where slot 0 may hold something else, row 0 goes in first; when even that fails,
  // the start still goes out as the operator asked, and the row is reported as wound from old
  // data.
  int placed = RowsInTheirSlots(recipe);
  if (placed == 0 && recipe.NumRows > 0 && SendRowZero(access, recipe)) placed = 1;
  const bool rowZeroPlaced = recipe.NumRows <= 0 || placed >= 1;
  const std::int32_t rowBefore = recipe.CurrentRow;
  if (!MotionStands(access)) {
    DebugLogResume();
    return Superseded();
  }
  // From here a stop touched meanwhile follows the start instead of overtaking it. No row runs
  // until the drive takes the start, so that the register tells whether a start whose answer
  // was lost arrived.
  const DriveAccess direct = Direct(access);
  const bool noRowMarked = WRITE_REGISTER(direct, CURRENT_ROW_REGISTER, NO_ROW_VALUE);
  // Otherwise the start command goes out before the queue is refilled.
  CommandOutcome started =
      OutcomeOf(WRITE_REGISTER_ANSWER(direct, CYCLE_START_REGISTER, CYCLE_START_VALUE));
  if (started.acted == DriveActed::Unknown && noRowMarked) {
    started = StartReadBack(access, std::move(started));
  }
  if (started.acted == DriveActed::No) {
    // The drive stays as it was: a held coil keeps its row for Cycle Resume.
    if (noRowMarked) PutRowBack(access, rowBefore);
    DebugLogResume();
    return started;
  }
  if (started.acted == DriveActed::Pending) {
    // The register stays the drive's: the row it shows there is its answer to the start. The
    // rows behind row 0 follow by streaming once it shows one.
    recipe.CurrentRow = -1;
    recipe.RowsSent = placed;
    DebugLogResume();
    return started;
  }
  WRITE_REGISTER(access, ROWS_REGISTER, SignedText(std::clamp(recipe.NumRows, 0, RECIPE_CAPACITY)));
  recipe.CurrentRow = 0;
  WRITE_REGISTER(access, CURRENT_ROW_REGISTER, "+0");
  // The refill sends the same rows again: one the drive refuses now is still in its slot from
  // before, so it stays counted as delivered and is neither sent again nor reported as lost.
  InitialQueueFill(access, recipe, placed);
  // After the refill, so that the operator's message never holds the rows back.
  if (started.acted == DriveActed::Yes && !rowZeroPlaced) ReportMissedRows(access, {0});
  DebugLogResume();
  return started;
}

void PutRowBack(const DriveAccess& access, std::int32_t rowBefore) {
  WRITE_REGISTER(access, CURRENT_ROW_REGISTER, SignedText(rowBefore));
}

ButtonStep OnCycleStart(const DriveAccess& access, CoilRecipe& recipe, CycleState& state) {
  const ButtonStep step = CycleStartStep(state);
  CycleStartWrites(access, recipe);
  return step;
}

ButtonStep CycleStopStep(CycleState& state) {
  if (state.Cycle == CyclePhase::Running) state.Cycle = CyclePhase::Held;
  return Apply(ButtonEvent::CycleStop, state);
}

CommandOutcome CycleStopWrites(const DriveAccess& access) {
  DebugLogSuspend();
  CommandOutcome stopped =
      OutcomeOf(WRITE_REGISTER_ANSWER(access, CYCLE_STOP_REGISTER, CYCLE_STOP_VALUE));
  DebugLogResume();
  return stopped;
}

ButtonStep OnCycleStop(const DriveAccess& access, CycleState& state) {
  const ButtonStep step = CycleStopStep(state);
  CycleStopWrites(access);
  return step;
}

ButtonStep CycleResumeStep(CycleState& state) {
  state.Cycle = CyclePhase::Running;
  return Apply(ButtonEvent::CycleResume, state);
}

std::optional<std::int32_t> TakeStopLineForResume(CycleState& state) {
  if (state.StopLineReached != 1) return std::nullopt;
  const std::int32_t stopLine = state.LastRecipeStopLine;
  if (stopLine >= 0) state.StopLineReached = 0;
  return stopLine;
}

CommandOutcome CycleResumeWrites(const DriveAccess& access, std::optional<std::int32_t> stopLine) {
  DebugLogSuspend();
  if (stopLine) {
    if (*stopLine < 0) {
      access.messages.ShowMessage(std::string(NEGATIVE_STOP_LINE_MESSAGE));
    } else {
      WRITE_REGISTER(access, CURRENT_ROW_REGISTER, SignedText(*stopLine));
    }
  }
  if (!MotionStands(access)) {
    DebugLogResume();
    return Superseded();
  }
  CommandOutcome resumed =
      OutcomeOf(WRITE_REGISTER_ANSWER(Direct(access), CYCLE_RESUME_REGISTER, CYCLE_RESUME_VALUE));
  DebugLogResume();
  return resumed;
}

ButtonStep OnCycleResume(const DriveAccess& access, CycleState& state) {
  const ButtonStep step = CycleResumeStep(state);
  CycleResumeWrites(access, TakeStopLineForResume(state));
  return step;
}

ModeStep AutoManualStep(CycleState& state) {
  const std::int32_t manual = state.ManualMode == 0 ? 1 : 0;
  state.ManualMode = manual;
  return {manual, manual ? MANUAL_MODE_CAPTION : AUTO_MODE_CAPTION, manual == 1};
}

CommandOutcome AutoManualWrites(const DriveAccess& access, std::int32_t manualMode) {
  DebugLogSuspend();
  CommandOutcome switched =
      OutcomeOf(WRITE_REGISTER_ANSWER(access, MODE_REGISTER, SignedText(manualMode)));
  if (switched.acted == DriveActed::Unknown) {
    const std::optional<std::int32_t> held = ReadWhole(access, MODE_REGISTER);
    if (held == manualMode) {
      switched = {};
    } else if (held == 1 - manualMode) {
      switched = {DriveActed::No, switched.reason + ", and the drive still holds the mode before"};
    }
  }
  DebugLogResume();
  return switched;
}

ModeStep OnAutoManual(const DriveAccess& access, CycleState& state) {
  const ModeStep step = AutoManualStep(state);
  AutoManualWrites(access, step.manualMode);
  return step;
}

CommandOutcome OnHome(const DriveAccess& access) {
  DebugLogSuspend();
  if (!MotionStands(access)) {
    DebugLogResume();
    return Superseded();
  }
  CommandOutcome homed = OutcomeOf(WRITE_REGISTER_ANSWER(Direct(access), HOME_REGISTER, "+1"));
  DebugLogResume();
  return homed;
}

ResetResult OnReset(History& history, RegistryStore& store, const CycleState& state,
                    const CoilRecipe& recipe) {
  ResetResult result;
  result.saved = ResetCoilCount(history, store);
  result.status =
      RefreshStatusTexts(state.Live(), history, recipe.NumberOfLayers, recipe.HomePosition);
  return result;
}

}  // namespace windrel
