// The dynamic-write commands of the operator window: Cycle Start, Cycle Stop, Cycle Resume,
// Auto/Manual, Home and the coil counter's Reset.
//
// Each command has a step for the window's thread (the window state, returned as what the
// window must change) and a drive part (its writes, with success logging suspended) that gets
// what it needs of the window's state as values and returns whether the drive acted on the
// command. The On... functions run both parts, one after the other.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "ButtonStates.h"
#include "CoilRecipe.h"
#include "CommandOutcome.h"
#include "CycleState.h"
#include "DriveAccess.h"
#include "ProductionHistory.h"
#include "StatusTexts.h"

namespace windrel {

inline constexpr std::string_view AUTO_MODE_CAPTION = "Auto Mode";
inline constexpr std::string_view MANUAL_MODE_CAPTION = "Manual Mode";
// The mode button's command, as the journal names it before the mode it switched to.
inline constexpr std::string_view AUTO_MANUAL_COMMAND = "Auto/Manual";
// Ends the negative LastRecipeStopLine message.
inline constexpr std::string_view NEGATIVE_STOP_LINE_MESSAGE =
    "An Error has occurred. 'LastRecipeStopLine' had a negative value. Please contact Korvane "
    "Mfg. technical support and report this message.";

// What the operator is told when a command's write was not acknowledged.
inline constexpr CommandWords CYCLE_START_WORDS = {
    "Cycle Start", "The buttons are back as they were; press Cycle Start again.",
    "Check the machine: if it has not started, press Cycle Stop and then Cycle Start."};
inline constexpr CommandWords CYCLE_STOP_WORDS = {
    "Cycle Stop", "The buttons are back as they were; press Cycle Stop again.",
    "Check the machine: if it is still winding, press Cycle Resume and then Cycle Stop, or stop "
    "it at the machine."};
inline constexpr CommandWords CYCLE_RESUME_WORDS = {
    "Cycle Resume", "The buttons are back as they were; press Cycle Resume again.",
    "Check the machine: if it has not resumed, press Cycle Stop and then Cycle Resume."};
inline constexpr CommandWords HOME_WORDS = {
    "Home", "Press Home again.",
    "Check the machine: if the traverse is not going home, press Home again."};
inline constexpr CommandWords MANUAL_MODE_WORDS = {
    "The switch to Manual Mode", "The button shows Auto Mode again; press it again to switch.",
    "Check the machine: if it is not in manual mode, press the button twice to send the mode "
    "again."};
inline constexpr CommandWords AUTO_MODE_WORDS = {
    "The switch to Auto Mode", "The button shows Manual Mode again; press it again to switch.",
    "Check the machine: if it is not in auto mode, press the button twice to send the mode "
    "again."};

// Asked before Cycle Start winds a held coil again from its first row.
inline constexpr std::string_view RESTART_QUESTION = "Start this coil again from the first row?";
// Whether Cycle Start would wind a coil again that was started and is held, not finished.
bool CycleStartRestarts(const CycleState& state);

// Cycle Start: StopLineReached 0, LastRecipeStopLine -1, the buttons (coil list included).
ButtonStep CycleStartStep(CycleState& state);
// "-1" to 16-D (no row runs yet), "+1" to control 6, then the rows to 16-A, "+0" to 16-D
// (CurrentRow 0) and the queue refilled with the first rows (InitialQueueFill). When slot 0 is
// not known to hold row 0 (RowsSent not in 1..4), row 0 is written there before the start
// command; if it cannot be, the start still goes out and row 0 is reported as missed. A start
// that went unanswered is read back at once: a row in 16-D, or the command still in control 6,
// says the drive has it; neither yet gives Pending, and 16-D is left to the drive for the polls
// that look again. When the drive is known not to have started, nothing more is written, so it
// holds what it held before. A Cycle Stop touched after the start and run first makes it
// Superseded, and the start is not written.
CommandOutcome CycleStartWrites(const DriveAccess& access, CoilRecipe& recipe);
// A start the drive did not take: the current-row register gets back the row the drive showed
// before the start marked it (a held coil resumes from there).
void PutRowBack(const DriveAccess& access, std::int32_t rowBefore);
ButtonStep OnCycleStart(const DriveAccess& access, CoilRecipe& recipe, CycleState& state);

ButtonStep CycleStopStep(CycleState& state);
CommandOutcome CycleStopWrites(const DriveAccess& access);
ButtonStep OnCycleStop(const DriveAccess& access, CycleState& state);

ButtonStep CycleResumeStep(CycleState& state);
// After a stop line, the row it was seen at, for the resume's writes; the stop line then counts
// as handled (a negative row stays reached: the operator is told instead).
std::optional<std::int32_t> TakeStopLineForResume(CycleState& state);
// With a stop line, its row goes back to the current-row register first (or, when negative,
// the operator is told that it was lost); then "+4" to control 8.
// The outcome is the resume command's.
CommandOutcome CycleResumeWrites(const DriveAccess& access, std::optional<std::int32_t> stopLine);
ButtonStep OnCycleResume(const DriveAccess& access, CycleState& state);

// Auto/Manual toggles ManualMode; the caption names the mode now in force and the jog buttons
// are enabled in Manual Mode only.
struct ModeStep {
  std::int32_t manualMode = 0;  // the value the drive is sent
  std::string_view caption;
  bool jogButtonsEnabled = false;
};
ModeStep AutoManualStep(CycleState& state);
// "+%d" of the mode taken when the step ran, to control 11. The drive keeps the mode it was
// given there, so a write that went unanswered is read back to learn whether it arrived.
CommandOutcome AutoManualWrites(const DriveAccess& access, std::int32_t manualMode);
ModeStep OnAutoManual(const DriveAccess& access, CycleState& state);

// "+1" to control 18; no window state changes.
CommandOutcome OnHome(const DriveAccess& access);

// Reset: CoilCount 0 (saved at once), then every status field redrawn. Nothing goes to the
// drive; TotalCoilCount is not touched.
struct ResetResult {
  Status saved;
  StatusTexts status;
};
ResetResult OnReset(History& history, RegistryStore& store, const CycleState& state,
                    const CoilRecipe& recipe);

}  // namespace windrel
