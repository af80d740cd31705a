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

void Count(PulseState& state, PulseResult& result) {
  state.CoilCompletionPending = 0;
  result.coilCounted = true;
  result.buttons = ButtonStepFor(ButtonEvent::CoilComplete);
}

// The flag read 1: clear it, and count the coil once the clear is known to have arrived. A
// clear that was not acknowledged may still have arrived, so the flag is read again: 0 counts,
// 1 waits for the next tick's clear, no answer leaves the completion pending.
void ClearAndCount(const DriveAccess& access, PulseState& state, PulseResult& result) {
  const std::string code = CodeText(
      "DriveController.WriteValue(SPINDLE_ADDRESS, (const UCHAR *) \"71.65\", data, "
      "strlen((char *)data))",
      access.onWorker);
  if (WRITE_CHECKED(access, COIL_COMPLETE_PARAMETER, "+0", code)) {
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
      ClearAndCount(access, state, result);
      break;
    case Flag::Clear:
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
