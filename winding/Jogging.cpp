/*
 * Maps a jog button and direction to its drive parameter and writes the jog bit through the drive
 * link. It also turns a press position into a direction and steps the on-screen jog counters. The
 * inline handlers change the button fields, then run RunJogWorker at once with JogWrite bound to
 * the link.
 */
#include "Jogging.h"

#include "DebugCheck.h"
#include "DriveParameters.h"
#include "DriveValueText.h"

namespace windrel {

const char* JogParameter(int controlId, int direction) {
  if (controlId == TRAVERSE_JOG_ID) {
    if (direction == 1) return TRAVERSE_JOG_FORWARD_PARAMETER;
    if (direction == -1) return TRAVERSE_JOG_REVERSE_PARAMETER;
  } else if (controlId == SPINDLE_JOG_ID) {
    if (direction == 1) return SPINDLE_JOG_FORWARD_PARAMETER;
    if (direction == -1) return SPINDLE_JOG_REVERSE_PARAMETER;
  }
  return nullptr;
}

int JogWrite(DriveLink& link, int controlId, int direction, int value) {
  DebugLogSuspend();
  if (const char* parameter = JogParameter(controlId, direction)) {
    const std::string data = SignedText(value);
    const bool ok = link.Write(SPINDLE_ADDRESS, parameter, data).Ok();
    // A failed write shows only through DebugCheck; JogWrite returns 1 either way.
    DebugCheck(
        ok ? 1 : 0,
        std::string("ObjPtr->DriveController.WriteValue(SPINDLE_ADDRESS, (const UCHAR *) \"") +
            parameter + "\", (const UCHAR *) data, strlen(data))",
        __FILE__, __LINE__);
  }
  DebugLogResume();
  return 1;
}

JogWriteFunction JogWriteTo(DriveLink& link) {
  // The lambda holds a reference to link, so the link must outlive the returned function.
  return [&link](int controlId, int direction, int value) {
    return JogWrite(link, controlId, direction, value);
  };
}

JogFields JogPress(JogButtonFields& button, int x) {
  // A press at x 45 or less jogs in reverse, and at 46 or more forward.
  return button.Press(x <= JOG_REVERSE_WIDTH ? -1 : 1);
}

void JogPressInline(DriveLink& link, JogButtonFields& button, int x) {
  RunJogWorker(button, JogPress(button, x), JogWriteTo(link));
}

void JogReleaseInline(DriveLink& link, JogButtonFields& button) {
  RunJogWorker(button, button.Release(), JogWriteTo(link));
}

std::optional<std::string> JogCounterStep(int controlId, int delta, const SystemLimits& limits,
                                          CycleState& state) {
  if (controlId == TRAVERSE_JOG_ID) {
    const float position = state.TraversePosition;
    // The traverse count moves only while the last polled position lies inside the limit on that
    // side. For example, delta -1 at position 5 with a maximum of 10 counts up.
    if (delta < 0 && limits.TraverseMaxPos > position) ++state.TraverseJogCount;
    if (delta > 0 && limits.TraverseMinPos < position) --state.TraverseJogCount;
    return std::to_string(state.TraverseJogCount);
  }
  if (controlId == SPINDLE_JOG_ID) {
    if (delta < 0) ++state.SpindleJogCount;
    if (delta > 0) --state.SpindleJogCount;
    return std::to_string(state.SpindleJogCount);
  }
  return std::nullopt;
}

}  // namespace windrel
