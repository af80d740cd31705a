// The operator window's two timers. The 500 ms drive tick keeps the station in step with the
// drive program: part A polls the live values, the error register and the current row and
// streams recipe rows into the drive's queue (PollPass, then StopLineCheck); part B toggles the
// program pulse and counts finished coils (PulsePass). The 750 ms tick blinks the traverse
// arrows (ArrowBlink).
//
// Each pass is a plain function over the recipe RUN COIL sent and the drive side's pulse state;
// the window's controller runs PollPass and PulsePass as drive jobs (on the drive thread, or on
// the window's thread in the inline mode) and StopLineCheck on the window's thread. Each pass
// brackets its own exchanges with DebugLogSuspend / DebugLogResume where the drive tick keeps
// successes out of the log.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ButtonStates.h"
#include "CoilRecipe.h"
#include "CycleState.h"
#include "DriveAccess.h"

namespace windrel {

inline constexpr int DRIVE_TIMER_ID = 2;
inline constexpr int DRIVE_TIMER_INTERVAL = 500;  // ms
inline constexpr int TIMER_ID = 1;
inline constexpr int ARROW_TIMER_INTERVAL = 750;  // ms

inline constexpr const char* FIELD_ERROR_TEXT = "error";
inline constexpr const char* SYPT_ERROR_FORMAT =
    "The Unidrive SYPT program has reported error code: %d.";
inline constexpr const char* UNSTARTED_COIL_MESSAGE =
    "The drive reported a finished coil that this station did not start; it was not counted. "
    "If the machine was winding when the station was closed or restarted, the restart cut that "
    "coil short: the start-up transfer emptied the drive's row queue under it. Check that coil.";

// The text of the SYPT error message for code e.
std::string SyptErrorMessage(std::int32_t code);
// A row whose Position, truncated toward zero, is -1.
bool IsStopLine(const RecipeRow& row);

// What part A gives the window to show.
struct PollResult {
  // Edits 1006, 1014, 1015, 1016 and 1017: the value in its format, or "error" when its read
  // failed (the stored value then stays as it was).
  std::array<std::string, 5> fields;
  // The same values in their units, for the window's status texts; empty where the read failed.
  std::array<std::optional<float>, 5> values;
  std::optional<int> sliderPosition;  // traverse slider 1025, when control 4 was read
  std::int32_t traverseMotion = -1;
  std::int32_t syptErrorCode = 0;  // > 0: reported to the operator and reset in the drive
  bool currentRowRead = false;
  std::optional<std::int32_t> currentRow;  // stored into the recipe: -1 .. NumRows-1
  // A current row the drive reported outside -1 .. NumRows-1 (or the table): not used at all.
  std::optional<std::int32_t> ignoredCurrentRow;
  int selectRow = -1;              // grid row to scroll into view and select; -1 none
  std::vector<int> rowsDelivered;  // streamed and acknowledged, in order
  // Rows the drive reached before they were delivered; reported to the operator and the log.
  std::vector<int> rowsMissed;
  // The RUN COIL or Cycle Start the drive had when it was polled (the window's count of them).
  std::uint64_t startEpoch = 0;
};

// Steps A3 to A6. Every read gets a freshly cleared reply buffer.
PollResult PollPass(const DriveAccess& access, CoilRecipe& recipe);
// A poll's live values into the window's state (those that were read).
void TakeLiveValues(const PollResult& poll, CycleState& state);

// Step A7, on the window's thread, with the CurrentRow last stored.
struct StopLineResult {
  bool stopped = false;
  ButtonStep buttons;  // when stopped
};
StopLineResult StopLineCheck(const CoilRecipe& recipe, CycleState& state);
// The same over the rows RUN COIL sent and the current row a poll reported.
StopLineResult StopLineCheck(const RecipeRow* rows, std::int32_t numRows, std::int32_t currentRow,
                             CycleState& state);

// Part B. A raised coil-complete flag counts only while a coil is armed (PulseState::CoilArmed);
// counting it disarms.
struct PulseResult {
  bool pulseWritten = false;
  // A finished coil counted now: the window adds one to both counters (CoilCompleted) and
  // shows them, and applies the buttons.
  bool coilCounted = false;
  ButtonStep buttons;  // when counted
  // The flag was raised although no RUN COIL or Cycle Start of this run armed a coil: not
  // counted, logged, cleared; the window tells the operator (UNSTARTED_COIL_MESSAGE).
  bool unstartedCoil = false;
};
PulseResult PulsePass(const DriveAccess& access, PulseState& pulse);

struct DriveTickResult {
  bool polled = false;  // part A ran (polling enabled)
  PollResult poll;
  StopLineResult stopLine;
  PulseResult pulse;
};

// The whole drive tick in one go: nothing without associations; part A only while polling is
// enabled (output flushed first), its live values and stop line taken into `state`; part B
// always.
DriveTickResult DriveTick(const DriveAccess& access, bool controlDataLoaded, CoilRecipe& recipe,
                          CycleState& state, PulseState& pulse);

// The traverse direction arrows at the two ends of the slider.
struct ArrowVisibility {
  bool left = false;   // picture 1096
  bool right = false;  // picture 1095
  bool operator==(const ArrowVisibility&) const = default;
};
ArrowVisibility TraverseArrows(std::int32_t traverseMotion, bool phaseOn);

// The 750 ms tick: the arrows for this phase, then the phase turns over (it starts off).
class ArrowBlink {
 public:
  ArrowVisibility Tick(std::int32_t traverseMotion);
  bool PhaseOn() const { return phaseOn_; }

 private:
  bool phaseOn_ = false;
};

}  // namespace windrel
