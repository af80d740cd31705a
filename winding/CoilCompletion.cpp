#include <array>

#include "DebugCheck.h"
#include "DriveParameters.h"
#include "DriveTick.h"
#include "DriveValueText.h"
#include "ReplyNormalise.h"

namespace windrel {

namespace {

constexpr int PROGRAM_PULSE_REGISTER = 22;

// What a read of the coil-complete flag found.
enum class Flag { Unknown, Clear, Set, Other };

Flag ReadCoilComplete(const DriveAccess& access) {
  std::array<unsigned char, 100> data{};
  if (!access.link.Read(SPINDLE_ADDRESS, COIL_COMPLETE_PARAMETER, data.data(), DATA_SIZE).Ok()) {
    return Flag::Unknown;
  }
  switch (ReplyInteger(ReplyText(data.data(), DATA_SIZE))) {
    case 0:
      return Flag::Clear;
    case 1:
      return Flag::Set;
    default:
      return Flag::Other;
  }
}

std::string ClearCode(const DriveAccess& access) {
  return CodeText(
      "DriveController.WriteValue(SPINDLE_ADDRESS, (const UCHAR *) \"71.65\", data, "
      "strlen((char *)data))",
      access.onWorker);
}

void Count(PulseState& state, PulseResult& result) {
  state.CoilCompletionPending = 0;
  state.CoilArmed = 0;
  result.coilCounted = true;
  result.buttons = ButtonStepFor(ButtonEvent::CoilComplete);
}

// The flag read 1: clear it, and count the coil once the clear is known to have arrived. A
// clear that was not acknowledged may still have arrived, so the flag is read again: 0 counts,
// 1 waits for the next tick's clear, no answer leaves the completion pending.
void ClearAndCount(const DriveAccess& access, PulseState& state, PulseResult& result) {
  if (WRITE_CHECKED(access, COIL_COMPLETE_PARAMETER, "+0", ClearCode(access))) {
    Count(state, result);
    return;
  }
  // Closing: the flag stays as it is, and the next run counts the coil.
  if (Stopping(access)) return;
  switch (ReadCoilComplete(access)) {
    case Flag::Clear:
      Count(state, result);
      break;
    case Flag::Set:
      state.CoilCompletionPending = 0;
      break;
    case Flag::Unknown:
    case Flag::Other:
      state.CoilCompletionPending = 1;
      break;
  }
}

// The flag read 1 with no coil armed: a coil this run never started (typically the one an
// earlier run left winding, ended by the start-up transfer). It is not counted; the log and the
// operator hear of it once, and the flag is cleared so that later reads do not see it again.
void ClearUnstarted(const DriveAccess& access, PulseState& state, PulseResult& result) {
  if (state.UnstartedCoilReported == 0) {
    const std::string code = CodeText(
        "DriveController.ReadValue(SPINDLE_ADDRESS, (const UCHAR *) \"71.65\", data, DATA_SIZE): "
        "coil complete without a coil started by this station, not counted",
        access.onWorker);
    // Result 2: recorded as failed without ending the run; the station goes on normally.
    DebugCheck(2, code, __FILE__, __LINE__);
    result.unstartedCoil = true;
    state.UnstartedCoilReported = 1;
  }
  if (WRITE_CHECKED(access, COIL_COMPLETE_PARAMETER, "+0", ClearCode(access))) {
    state.UnstartedCoilReported = 0;
  }
}

}  // namespace

PulseResult PulsePass(const DriveAccess& access, PulseState& state) {
  PulseResult result;
  DebugLogSuspend();
  const std::int32_t pulse = 1 - state.ProgramPulse;
  state.ProgramPulse = pulse;
  result.pulseWritten = WRITE_REGISTER(access, PROGRAM_PULSE_REGISTER, SignedText(pulse));

  if (Stopping(access)) {
    DebugLogResume();
    return result;
  }
  const bool pending = state.CoilCompletionPending != 0;
  switch (ReadCoilComplete(access)) {
    case Flag::Set:
      if (state.CoilArmed != 0) {
        ClearAndCount(access, state, result);
      } else {
        ClearUnstarted(access, state, result);
      }
      break;
    case Flag::Clear:
      state.UnstartedCoilReported = 0;
      // An earlier clear that went unanswered did arrive.
      if (pending) Count(state, result);
      break;
    case Flag::Unknown:
    case Flag::Other:
      break;
  }
  DebugLogResume();
  return result;
}

}  // namespace windrel
