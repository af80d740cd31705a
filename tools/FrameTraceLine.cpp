#include "FrameTraceLine.h"

#include <cstdio>
#include <cstring>

#include "LineBytes.h"
#include "SerialTiming.h"

namespace windrel::tools {
namespace {

std::string Milliseconds(std::chrono::steady_clock::duration span) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f ms",
                std::chrono::duration<double, std::milli>(span).count());
  return text;
}

// Why an attempt did not go through, or empty when it did.
std::string Trouble(const LineEvent& event) {
  const IoResult& result = event.result;
  switch (result.status) {
    case IoStatus::Ok:
      return "";
    case IoStatus::Failed:
      return std::string("refused: ") + std::strerror(result.error);
    case IoStatus::TimedOut:
      return "timed out after " + std::to_string(result.bytes) + " of " +
             std::to_string(event.requested) + " bytes";
    case IoStatus::Gone:
      return std::string("device went away: ") +
             (result.error != 0 ? std::strerror(result.error) : "line hung up");
  }
  return "";
}

}  // namespace

std::string FrameTraceLines::Line(const LineEvent& event) {
  char at[32];
  std::snprintf(at, sizeof at, "%9.3f",
                std::chrono::duration<double, std::milli>(event.ended - commandBegan_).count());
  const bool sent = event.direction == LineDirection::Sent;
  std::string line = std::string("trace ") + at + " ms " + (sent ? "sent    " : "received");
  // A read that got nothing is the drive's silence, not an empty frame.
  if (!sent && event.bytes.empty()) {
    line += " nothing";
  } else {
    line += " \"" + ShowLineBytes(event.bytes) + "\"";
  }
  if (!sent && lastSent_) line += " after " + Milliseconds(event.ended - *lastSent_);
  if (sent && event.result.status == IoStatus::Ok) lastSent_ = event.ended;

  // Only a refused transfer is tried again, so only there does the count of attempts tell
  // the reader something more will follow.
  std::string notes;
  if (event.attempt > 1 || event.result.status == IoStatus::Failed) {
    notes = "attempt " + std::to_string(event.attempt) + " of " + std::to_string(TRANSFER_ATTEMPTS);
  }
  if (const std::string trouble = Trouble(event); !trouble.empty()) {
    notes += (notes.empty() ? "" : ", ") + trouble;
  }
  if (!notes.empty()) line += " (" + notes + ")";
  return line;
}

}  // namespace windrel::tools
