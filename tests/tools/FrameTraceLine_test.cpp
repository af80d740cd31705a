/*
 * Checks the trace lines FrameTraceLines formats from LineEvents. Each line gives milliseconds
 * since the start with three decimals, a padded direction, the bytes with control characters named
 * in angle brackets, and then the attempt or transfer status. Events are built through Event at
 * fixed offsets from BEGAN. One FrameTraceLines instance keeps state between Line calls, so the
 * order of calls decides which request a reply's delay is measured from.
 */
#include "FrameTraceLine.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

namespace windrel::tools {
namespace {

using std::chrono::microseconds;

// A fixed point one hour past the clock's epoch, so every offset below is exact.
const auto BEGAN = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);

// bytes must outlive the event: a literal or a named string.
LineEvent Event(LineDirection direction, std::string_view bytes, microseconds endedAt,
                IoStatus status = IoStatus::Ok, int attempt = 1, int error = 0) {
  LineEvent event;
  event.direction = direction;
  event.bytes = bytes;
  // A fixed requested size of 12 is what the timed-out case reports as "5 of 12 bytes".
  event.requested = 12;
  event.attempt = attempt;
  // The transferred count is the length of bytes, so an empty view reports zero bytes moved.
  event.result = IoResult{status, static_cast<unsigned>(bytes.size()), error};
  event.began = BEGAN;
  event.ended = BEGAN + endedAt;
  return event;
}

// The reply's delay counts from the request that went out last, not from the command's start
// nor from a refused attempt.
TEST(FrameTraceLineTest, ReplyDelayCountsFromTheRequestThatWentOut) {
  FrameTraceLines lines(BEGAN);
  const std::string request =
      "\x04"
      "11110123\x05";
  const std::string reply =
      "\x02"
      "0123+1\x03"
      "3";
  // The refused first attempt at 0.250 ms must not become the point the reply delay counts from.
  EXPECT_EQ(
      lines.Line(Event(LineDirection::Sent, "", microseconds(250), IoStatus::Failed, 1, EAGAIN)),
      "trace     0.250 ms sent     \"\" (attempt 1 of 3, refused: " +
          std::string(std::strerror(EAGAIN)) + ")");
  EXPECT_EQ(lines.Line(Event(LineDirection::Sent, request, microseconds(50'412), IoStatus::Ok, 2)),
            "trace    50.412 ms sent     \"<EOT>11110123<ENQ>\" (attempt 2 of 3)");
  // The delay counts from the second attempt: 73.870 - 50.412 = 23.458 ms.
  EXPECT_EQ(lines.Line(Event(LineDirection::Received, reply, microseconds(73'870))),
            "trace    73.870 ms received \"<STX>0123+1<ETX>3\" after 23.458 ms");
}

TEST(FrameTraceLineTest, SilenceAndBrokenTransfersSayWhatHappened) {
  struct Case {
    const char* name;
    LineEvent event;
    std::string line;
  };
  const std::string request =
      "\x04"
      "1111";
  for (const Case& c : {
           // Against the request sent at 0.5 ms: 100.5 - 0.5 gives "after 100.000 ms".
           Case{"silent drive", Event(LineDirection::Received, "", microseconds(100'500)),
                "trace   100.500 ms received nothing after 100.000 ms"},
           Case{"nak", Event(LineDirection::Received, "\x15", microseconds(1'000)),
                "trace     1.000 ms received \"<NAK>\" after 0.500 ms"},
           Case{"write cut short",
                Event(LineDirection::Sent, request, microseconds(2'000), IoStatus::TimedOut),
                "trace     2.000 ms sent     \"<EOT>1111\" (timed out after 5 of 12 bytes)"},
           Case{"hung up", Event(LineDirection::Received, "", microseconds(3'000), IoStatus::Gone),
                "trace     3.000 ms received nothing after 2.500 ms (device went away: line "
                "hung up)"},
       }) {
    SCOPED_TRACE(c.name);
    // A fresh instance per case, so each delay counts only from the request logged at 500 µs just
    // before.
    FrameTraceLines lines(BEGAN);
    lines.Line(Event(LineDirection::Sent, request, microseconds(500)));
    EXPECT_EQ(lines.Line(c.event), c.line);
  }
}

}  // namespace
}  // namespace windrel::tools
