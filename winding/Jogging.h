// Jogging in Manual Mode: two press-and-hold spin buttons write 1 to a jog bit of the drive
// while held and 0 when let go. The buttons' logic without widgets: the window's CJogSpinButton
// passes its mouse events here and keeps its fields in a JogButtonFields.
#pragma once

#include <optional>
#include <string>

#include "CycleState.h"
#include "DriveLink.h"
#include "JogButtonFields.h"
#include "SystemSetup.h"

namespace windrel {

inline constexpr int TRAVERSE_JOG_ID = 1130;
inline constexpr int SPINDLE_JOG_ID = 1131;
// A press at this many pixels from the button's left edge, or fewer, jogs in reverse.
inline constexpr int JOG_REVERSE_WIDTH = 45;

// The jog bit of a button and direction: "01.23"/"01.24" for the traverse, "01.25"/"01.26" for
// the spindle; nullptr for direction 0 or another id.
const char* JogParameter(int controlId, int direction);

// Writes "+%d" of value to the jog bit, with success logging suspended, as a checked call with
// the worker's code text in both modes. Writes nothing for direction 0 or another id. Always 1.
int JogWrite(DriveLink& link, int controlId, int direction, int value);
// JogWrite bound to a link, for RunJogWorker.
JogWriteFunction JogWriteTo(DriveLink& link);

// Left button down at x pixels from the button's left edge: held, reverse on the left part and
// forward on the right. Returns the fields the press writes.
JogFields JogPress(JogButtonFields& button, int x);
// The inline mode's handlers: the fields changed, then their write at once. The release writes
// "+0" to the bit of the press's direction, wherever the pointer went meanwhile.
void JogPressInline(DriveLink& link, JogButtonFields& button, int x);
void JogReleaseInline(DriveLink& link, JogButtonFields& button);

// The position-change notification of a jog button (delta < 0: right arrow, counts up). The
// traverse counter keeps within the traverse limits as last polled; the spindle's has none.
// Returns the counter's new text for edit 1139 or 1140, or nothing for another id.
std::optional<std::string> JogCounterStep(int controlId, int delta, const SystemLimits& limits,
                                          CycleState& state);

}  // namespace windrel
