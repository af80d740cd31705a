#include "TransferRetry.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <vector>

namespace windrel {
namespace {

using std::chrono::milliseconds;

// Plays one attempt's outcome after another and counts the attempts and pauses asked for.
struct ScriptedTransfer {
  std::vector<IoStatus> outcomes;
  int attempts = 0;
  std::vector<milliseconds> pauses{};

  IoResult Run() {
    return RetryTransfer(
        [&] {
          const IoStatus status = outcomes.at(static_cast<std::size_t>(attempts++));
          return IoResult{status, 0, status == IoStatus::Ok ? 0 : EAGAIN};
        },
        [&](milliseconds pause) { pauses.push_back(pause); });
  }
};

TEST(TransferRetryTest, RefusedTransferIsTriedThreeTimesFiftyMillisecondsApart) {
  ScriptedTransfer transfer{{IoStatus::Failed, IoStatus::Failed, IoStatus::Failed, IoStatus::Ok}};
  EXPECT_EQ(transfer.Run().status, IoStatus::Failed);
  EXPECT_EQ(transfer.attempts, 3);
  EXPECT_EQ(transfer.pauses, (std::vector<milliseconds>{milliseconds(50), milliseconds(50)}));
}

TEST(TransferRetryTest, EndsWithTheFirstAttemptThatWentThrough) {
  ScriptedTransfer transfer{{IoStatus::Failed, IoStatus::Ok, IoStatus::Ok}};
  EXPECT_EQ(transfer.Run().status, IoStatus::Ok);
  EXPECT_EQ(transfer.attempts, 2);
  EXPECT_EQ(transfer.pauses.size(), 1u);
}

TEST(TransferRetryTest, NothingIsRepeatedAfterTheDeviceWentAwayOrAWriteTimedOut) {
  for (const IoStatus final : {IoStatus::Ok, IoStatus::Gone, IoStatus::TimedOut}) {
    ScriptedTransfer transfer{{final, IoStatus::Ok}};
    EXPECT_EQ(transfer.Run().status, final);
    EXPECT_EQ(transfer.attempts, 1);
    EXPECT_TRUE(transfer.pauses.empty());
  }
  // Nor after a refusal that turned into a pulled device.
  ScriptedTransfer transfer{{IoStatus::Failed, IoStatus::Gone, IoStatus::Ok}};
  EXPECT_EQ(transfer.Run().status, IoStatus::Gone);
  EXPECT_EQ(transfer.attempts, 2);
}

}  // namespace
}  // namespace windrel
