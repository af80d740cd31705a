/*
 * Tests RetryTransfer, which repeats one transfer attempt while it fails and pauses between
 * attempts through a supplied pause function. Also tests ReportingEachAttempt, which wraps an
 * attempt so that a LineObserver hears about each one. ScriptedTransfer returns its IoStatus
 * outcomes in order and records the pauses asked for instead of sleeping, so the retry rules are
 * checked without waiting.
 */
#include "TransferRetry.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "LineObserver.h"

namespace windrel {
namespace {

using std::chrono::milliseconds;

// Plays one attempt's outcome after another and counts the attempts and pauses asked for.
struct ScriptedTransfer {
  std::vector<IoStatus> outcomes;
  int attempts = 0;
  std::vector<milliseconds> pauses{};

  // The first lambda is one attempt and the second receives each pause; outcomes.at throws if more
  // attempts are made than were scripted.
  IoResult Run() {
    return RetryTransfer(
        [&] {
          const IoStatus status = outcomes.at(static_cast<std::size_t>(attempts++));
          // Every outcome other than Ok carries EAGAIN, and none moves any bytes.
          return IoResult{status, 0, status == IoStatus::Ok ? 0 : EAGAIN};
        },
        [&](milliseconds pause) { pauses.push_back(pause); });
  }
};

TEST(TransferRetryTest, RefusedTransferIsTriedThreeTimesFiftyMillisecondsApart) {
  // The fourth outcome, Ok, is never reached: three failed attempts give up with Failed, with two
  // pauses of 50 ms between them.
  ScriptedTransfer transfer{{IoStatus::Failed, IoStatus::Failed, IoStatus::Failed, IoStatus::Ok}};
  EXPECT_EQ(transfer.Run().status, IoStatus::Failed);
  EXPECT_EQ(transfer.attempts, 3);
  EXPECT_EQ(transfer.pauses, (std::vector<milliseconds>{milliseconds(50), milliseconds(50)}));
}

TEST(TransferRetryTest, EndsWithTheFirstAttemptThatWentThrough) {
  // Failed and then Ok: two attempts with one pause, and the third outcome is left unused.
  ScriptedTransfer transfer{{IoStatus::Failed, IoStatus::Ok, IoStatus::Ok}};
  EXPECT_EQ(transfer.Run().status, IoStatus::Ok);
  EXPECT_EQ(transfer.attempts, 2);
  EXPECT_EQ(transfer.pauses.size(), 1u);
}

TEST(TransferRetryTest, NothingIsRepeatedAfterTheDeviceWentAwayOrAWriteTimedOut) {
  // Each of these ends after the first attempt, and the Ok scripted second shows that no retry
  // took place.
  for (const IoStatus final : {IoStatus::Ok, IoStatus::Gone, IoStatus::TimedOut}) {
    ScriptedTransfer transfer{{final, IoStatus::Ok}};
    EXPECT_EQ(transfer.Run().status, final);
    EXPECT_EQ(transfer.attempts, 1);
    EXPECT_TRUE(transfer.pauses.empty());
  }
  // Nor after a refusal that turned into a pulled device.
  ScriptedTransfer transfer{{IoStatus::Failed, IoStatus::Gone, IoStatus::Ok}};
  // A refusal followed by Gone stops at the second attempt and returns Gone.
  EXPECT_EQ(transfer.Run().status, IoStatus::Gone);
  EXPECT_EQ(transfer.attempts, 2);
}

// A write the driver refused twice and then took: each attempt reaches the observer with the
// bytes it moved and its own number, so a trace shows every retry and not only the last.
TEST(TransferRetryTest, ObserverIsToldOfEveryAttempt) {
  // A five-byte frame, so each attempt's moved count selects a prefix of it.
  const unsigned char frame[] = {'\x04', '1', '1', '1', '1'};
  struct Attempt {
    IoStatus status;
    unsigned moved;
  };
  const std::vector<Attempt> script{
      {IoStatus::Failed, 0}, {IoStatus::Failed, 2}, {IoStatus::Ok, 5}};
  std::size_t next = 0;
  const std::function<IoResult()> once = [&] {
    const Attempt& a = script.at(next++);
    return IoResult{a.status, a.moved, a.status == IoStatus::Ok ? 0 : EAGAIN};
  };
  struct Seen {
    int attempt;
    std::string bytes;
    IoStatus status;
    int error;
    unsigned requested;
    // Records whether began came no later than ended, for the check in the loop below.
    bool ordered;
  };
  std::vector<Seen> seen;
  const LineObserver observer = [&](const LineEvent& event) {
    // A failure here is reported from inside the observer, for every event it receives.
    EXPECT_EQ(event.direction, LineDirection::Sent);
    seen.push_back({event.attempt, std::string(event.bytes), event.result.status,
                    event.result.error, event.requested, event.began <= event.ended});
  };

  const IoResult result =
      RetryTransfer(ReportingEachAttempt(LineDirection::Sent, frame, sizeof frame, once, observer),
                    [](milliseconds) {});

  EXPECT_EQ(result.status, IoStatus::Ok);
  ASSERT_EQ(seen.size(), 3u);
  // The literals are split after "\x04" because a following hex digit such as '1' would otherwise
  // join the escape.
  const std::vector<std::string> bytes{"",
                                       "\x04"
                                       "1",
                                       "\x04"
                                       "1111"};
  for (std::size_t i = 0; i < seen.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(seen[i].attempt, static_cast<int>(i) + 1);
    EXPECT_EQ(seen[i].bytes, bytes[i]);
    EXPECT_EQ(seen[i].status, script[i].status);
    // The first two attempts report EAGAIN and the last reports 0.
    EXPECT_EQ(seen[i].error, i < 2 ? EAGAIN : 0);
    // Every attempt reports the full frame size as requested, even when it moved fewer bytes.
    EXPECT_EQ(seen[i].requested, sizeof frame);
    EXPECT_TRUE(seen[i].ordered);
  }
}

}  // namespace
}  // namespace windrel
