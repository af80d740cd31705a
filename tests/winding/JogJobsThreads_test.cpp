#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DriveQueue.h"
#include "JogButtonFields.h"
#include "WorkerTestSupport.h"

namespace windrel::testing {
namespace {

using Strings = std::vector<std::string>;

// One operator action on the traverse jog button: a press in a direction, or a release.
struct JogAction {
  enum { Press, Release } what;
  int direction = 0;
};

struct JogCase {
  const char* name;
  std::vector<JogAction> actions;
  Strings writes;     // what reaches the drive, in order
  JogFields after{};  // the button once every job ran

  friend void PrintTo(const JogCase& c, std::ostream* out) { *out << c.name; }
};

class JogJobsTest : public ::testing::TestWithParam<JogCase> {
 protected:
  QueuedUi ui;
  RecordingMessages messages;
  RecordingLink link;
  JogButtonFields traverse{1130};
  DriveQueue queue{ui, messages};
};

// The operator's presses and releases all happen while a poll runs, so every jog job runs only
// after all of them. No motion without a finger: a press whose finger is up by the time its job
// runs writes no "+1"; every release still leaves its jog bit at "+0"; an arrow still held
// gets its "+1".
TEST_P(JogJobsTest, JobsBehindABusyLineJogOnlyWhileTheArrowIsHeld) {
  Gate polling, finishPoll;
  ASSERT_TRUE(queue.Queue("The drive poll", DriveQueue::Kind::Poll, [&](std::stop_token) {
    polling.Open();
    finishPoll.Wait();
  }));
  ASSERT_TRUE(polling.WaitOpen());

  for (const JogAction& action : GetParam().actions) {
    const JogFields taken =
        action.what == JogAction::Press ? traverse.Press(action.direction) : traverse.Release();
    ASSERT_TRUE(queue.Queue("Traverse Jog", DriveQueue::Kind::Command, [&, taken](std::stop_token) {
      RunJogWorker(traverse, taken, [&](int controlId, int direction, int value) {
        return TestJogWrite(link, controlId, direction, value);
      });
    }));
  }
  finishPoll.Open();
  queue.WaitIdle();

  EXPECT_EQ(link.Exchanges(), GetParam().writes);
  EXPECT_EQ(traverse.Load(), GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, JogJobsTest,
    ::testing::Values(
        // A tap on a busy line: the finger is up before the press reaches the line.
        JogCase{"TapOnABusyLine", {{JogAction::Press, 1}, {JogAction::Release}}, {"01.23=+0"}},
        JogCase{"HeldUntilTheLineIsFree", {{JogAction::Press, 1}}, {"01.23=+1"}, {1, 1}},
        // Released forward and pressed reverse before the release's job ran: the forward bit
        // still gets its "+0", or the traverse keeps jogging forward; the reverse arrow, still
        // held, jogs.
        JogCase{"ReleasedThenPressedTheOtherWay",
                {{JogAction::Press, 1}, {JogAction::Release}, {JogAction::Press, -1}},
                {"01.23=+0", "01.24=+1"},
                {1, -1}},
        JogCase{"ForwardThenReverseBothReleased",
                {{JogAction::Press, 1},
                 {JogAction::Release},
                 {JogAction::Press, -1},
                 {JogAction::Release}},
                {"01.23=+0", "01.24=+0"}},
        // Pressed the same way again and held: the first press's job finds the arrow held in
        // its direction and jogs, the release stops it, the held press jogs again.
        JogCase{"TwiceTheSameWayHeld",
                {{JogAction::Press, -1}, {JogAction::Release}, {JogAction::Press, -1}},
                {"01.24=+1", "01.24=+0", "01.24=+1"},
                {1, -1}}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// A release whose worker runs while the next press is held clears nothing: the held press keeps
// its direction for its own release.
TEST(JogButtonFieldsTest, LateClearKeepsTheDirectionOfANewPress) {
  JogButtonFields spindle(1131);
  spindle.Press(1);
  const JogFields released = spindle.Release();
  EXPECT_EQ(released, (JogFields{0, 1}));
  spindle.Press(-1);
  spindle.ClearDirectionAfter(released);
  EXPECT_EQ(spindle.Load(), (JogFields{1, -1}));
  EXPECT_EQ(spindle.Release(), (JogFields{0, -1}));
}

}  // namespace
}  // namespace windrel::testing
