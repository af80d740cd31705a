// Jogging in Manual Mode: two press-and-hold spin buttons write 1 to a jog bit of the drive
// while held and 0 when let go. The buttons' logic without widgets: the window's CJogSpinButton
// passes its mouse events here.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

#include "CycleState.h"
#include "DriveLink.h"
#include "SystemSetup.h"

namespace windrel {

inline constexpr int TRAVERSE_JOG_ID = 1130;
inline constexpr int SPINDLE_JOG_ID = 1131;
// A press at this many pixels from the button's left edge, or fewer, jogs in reverse.
inline constexpr int JOG_REVERSE_WIDTH = 45;

// The fields of one jog button. JogDirection and Pressed are written by the mouse handlers and
// read by the jog workers, hence atomic.
struct JogButtonState {
  explicit JogButtonState(int controlId) : ControlId(controlId) {}

  std::atomic<int> JogDirection{0};  // -1 reverse, 0 none, 1 forward
  std::atomic<int> Pressed{0};
  const int ControlId;
};

// The jog bit of a button and direction: "01.23"/"01.24" for the traverse, "01.25"/"01.26" for
// the spindle; nullptr for direction 0 or another id.
const char* JogParameter(int controlId, int direction);

// Writes "+%d" of value to the jog bit, with success logging suspended, as a checked call with
// the worker's code text in both modes. Writes nothing for direction 0 or another id. Always 1.
int JogWrite(DriveLink& link, int controlId, int direction, int value);

// Left button down at x pixels from the button's left edge: Pressed 1, direction by the side.
void JogPress(JogButtonState& button, int x);
// Left button up: Pressed 0; the direction stays until its "+0" has been written.
void JogRelease(JogButtonState& button);
// One jog write with the button's fields as they are now (the inline mode after a press or a
// release, and the jog worker); a write of 0 ends the jog, so the direction returns to 0.
void JogFromButton(DriveLink& link, JogButtonState& button);

// The position-change notification of a jog button (delta < 0: right arrow, counts up). The
// traverse counter keeps within the traverse limits as last polled; the spindle's has none.
// Returns the counter's new text for edit 1139 or 1140, or nothing for another id.
std::optional<std::string> JogCounterStep(int controlId, int delta, const SystemLimits& limits,
                                          CycleState& state);

}  // namespace windrel
