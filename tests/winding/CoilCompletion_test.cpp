// Part B of the drive tick: the program pulse, and each finished coil counted exactly once.
#include <gtest/gtest.h>

#include "DriveTestSupport.h"
#include "DriveTick.h"

namespace windrel::testing {
namespace {

class CoilCompletionTest : public DriveTest {
 protected:
  // As after RUN COIL: the coil the drive finishes is this station's.
  CoilCompletionTest() {
    link.SetValue(kCoilComplete, "0");
    pulse.CoilArmed = 1;
  }
  // Runs `ticks` pulse passes; the number of coils they counted.
  int Count(int ticks = 1) {
    int counted = 0;
    for (int i = 0; i < ticks; ++i) {
      last = PulsePass(access, pulse);
      counted += last.coilCounted ? 1 : 0;
    }
    return counted;
  }
  PulseResult last;
};

TEST_F(CoilCompletionTest, ThePulseAlternatesStartingWithOne) {
  Count(3);
  EXPECT_EQ(link.Writes(),
            (std::vector<std::string>{W(kPulse, "+1"), W(kPulse, "+0"), W(kPulse, "+1")}));
}

TEST_F(CoilCompletionTest, AFinishedCoilCountsOnceAndTheFlagIsCleared) {
  for (const char* flag : {"1", "1.0000", "+01"}) {
    SCOPED_TRACE(flag);
    pulse.CoilArmed = 1;
    link.SetValue(kCoilComplete, flag);
    EXPECT_EQ(Count(), 1);
    EXPECT_EQ(link.Value(kCoilComplete), "+0");
    EXPECT_EQ(last.buttons.recipeEditable, 0);
    // Coil complete: RUN COIL and the cycle buttons off, the recipe buttons on.
    ASSERT_EQ(last.buttons.changes.size(), 11u);
    EXPECT_EQ(last.buttons.changes[0].button, "RUN COIL");
    EXPECT_FALSE(last.buttons.changes[0].enabled);
    EXPECT_EQ(Count(3), 0);
  }
}

TEST_F(CoilCompletionTest, OtherFlagValuesNeitherCountNorReset) {
  link.SetValue(kCoilComplete, "2");
  EXPECT_EQ(Count(2), 0);
  EXPECT_EQ(link.Value(kCoilComplete), "2");
}

// The clear "+0" is not acknowledged; what the flag reads afterwards decides.
struct FailedClearCase {
  const char* name;
  bool clearArrives;  // the write reached the drive although its answer was lost
  std::vector<std::optional<std::string>> rereads;  // the flag's replies after the failed clear
  int countedAtFirstTick;
  int countedAfterwards;  // in the following ticks together

  friend void PrintTo(const FailedClearCase& c, std::ostream* out) { *out << c.name; }
};

class FailedClearTest : public CoilCompletionTest,
                        public ::testing::WithParamInterface<FailedClearCase> {};

TEST_P(FailedClearTest, TheCoilCountsOnceTheClearIsKnown) {
  const FailedClearCase& c = GetParam();
  link.SetValue(kCoilComplete, "1");
  FailRule lostAnswer = FailRule::Write(kCoilComplete).With(DriveFault::NoReply);
  if (c.clearArrives) lostAnswer.TakingEffect();
  link.Fail(lostAnswer);
  // The first read sees the finished coil; then the scripted re-reads.
  std::vector<std::optional<std::string>> replies = {"1"};
  replies.insert(replies.end(), c.rereads.begin(), c.rereads.end());
  link.QueueReplies(kCoilComplete, replies);
  EXPECT_EQ(Count(), c.countedAtFirstTick);
  EXPECT_EQ(Count(4), c.countedAfterwards);
  // In the end the flag is clear and exactly one coil was counted.
  EXPECT_EQ(link.Value(kCoilComplete), "+0");
  EXPECT_EQ(c.countedAtFirstTick + c.countedAfterwards, 1);
  EXPECT_EQ(pulse.CoilCompletionPending, 0);
}

INSTANTIATE_TEST_SUITE_P(
    CoilCompletion, FailedClearTest,
    ::testing::Values(
        // The clear arrived: the re-read shows 0, the coil counts now.
        FailedClearCase{"ArrivedReadsZero", true, {"0"}, 1, 0},
        // It did not: nothing counted; the next tick clears again and counts.
        FailedClearCase{"LostReadsOne", false, {"1"}, 0, 1},
        // No answer to the re-read: pending until a later read shows 0.
        FailedClearCase{"ArrivedRereadFails", true, {std::nullopt, std::nullopt}, 0, 1},
        // No answer, and the clear was lost: the next read shows 1, clear again, count.
        FailedClearCase{"LostRereadFails", false, {std::nullopt, "1"}, 0, 1}),
    [](const ::testing::TestParamInfo<FailedClearCase>& param) {
      return std::string(param.param.name);
    });

TEST_F(CoilCompletionTest, APendingCompletionWaitsForADecidingRead) {
  link.SetValue(kCoilComplete, "1");
  link.Fail(FailRule::Write(kCoilComplete).TakingEffect());
  link.QueueReplies(kCoilComplete, {"1", std::nullopt, std::nullopt, std::nullopt});
  EXPECT_EQ(Count(), 0);
  EXPECT_EQ(pulse.CoilCompletionPending, 1);
  EXPECT_EQ(Count(2), 0);  // reads fail: still pending, never counted twice
  EXPECT_EQ(pulse.CoilCompletionPending, 1);
  EXPECT_EQ(Count(), 1);  // the flag reads "+0"
  EXPECT_EQ(pulse.CoilCompletionPending, 0);
}

TEST_F(CoilCompletionTest, TheClearIsLoggedAsAFailureWithItsCodeText) {
  link.SetValue(kCoilComplete, "1");
  link.Fail(FailRule::Write(kCoilComplete));
  DebugLogCapture log;
  Count();
  EXPECT_EQ(log.Codes(), std::vector<std::string>{"DriveController.WriteValue(SPINDLE_ADDRESS, "
                                                  "(const UCHAR *) \"71.65\", data, "
                                                  "strlen((char *)data))"});
}

// Only a coil that a RUN COIL or Cycle Start of this run armed counts; any other raised flag is
// reported once, not counted, and cleared.
struct ArmingCase {
  const char* name;
  bool armed;                      // before the first tick
  std::vector<const char*> flags;  // what the drive shows before each tick
  std::vector<int> counted;        // per tick
  std::vector<bool> reported;      // per tick: the operator is told of an unstarted coil

  friend void PrintTo(const ArmingCase& c, std::ostream* out) { *out << c.name; }
};

class ArmingTest : public CoilCompletionTest, public ::testing::WithParamInterface<ArmingCase> {};

TEST_P(ArmingTest, OnlyAnArmedCoilCounts) {
  const ArmingCase& c = GetParam();
  pulse.CoilArmed = c.armed ? 1 : 0;
  for (std::size_t tick = 0; tick < c.flags.size(); ++tick) {
    SCOPED_TRACE(tick);
    link.SetValue(kCoilComplete, c.flags[tick]);
    EXPECT_EQ(Count(), c.counted[tick]);
    EXPECT_EQ(last.unstartedCoil, c.reported[tick]);
    // Counted or not, a raised flag is cleared, so no later read sees it again.
    EXPECT_EQ(link.Value(kCoilComplete), std::string(c.flags[tick]) == "1" ? "+0" : c.flags[tick]);
    if (c.reported[tick]) {
      EXPECT_TRUE(last.buttons.changes.empty());
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    CoilCompletion, ArmingTest,
    ::testing::Values(
        // The coil the station started; a second flag without a new start is not a coil of it.
        ArmingCase{"ArmedCountsOnce", true, {"1", "0", "1"}, {1, 0, 0}, {false, false, true}},
        // After a restart in the middle of a coil, the start-up transfer made the drive end it.
        ArmingCase{"UnarmedIsReportedNotCounted", false, {"1"}, {0}, {true}},
        // Each unstarted completion is told once.
        ArmingCase{
            "UnarmedTwiceIsReportedTwice", false, {"1", "0", "1"}, {0, 0, 0}, {true, false, true}},
        ArmingCase{"NothingRaisedNothingTold", false, {"0", "2"}, {0, 0}, {false, false}}),
    [](const ::testing::TestParamInfo<ArmingCase>& param) {
      return std::string(param.param.name);
    });

// A clear of an unstarted coil's flag that gets no answer: the next tick clears it again
// without telling the operator a second time, and nothing is ever counted.
TEST_F(CoilCompletionTest, AnUnstartedCoilWhoseClearIsLostIsToldOnce) {
  pulse.CoilArmed = 0;
  link.SetValue(kCoilComplete, "1");
  link.Fail(FailRule::Write(kCoilComplete).With(DriveFault::NoReply));
  EXPECT_EQ(Count(), 0);
  EXPECT_TRUE(last.unstartedCoil);
  EXPECT_EQ(link.Value(kCoilComplete), "1");
  EXPECT_EQ(Count(), 0);
  EXPECT_FALSE(last.unstartedCoil);
  EXPECT_EQ(link.Value(kCoilComplete), "+0");
  EXPECT_EQ(Count(2), 0);
  EXPECT_EQ(pulse.UnstartedCoilReported, 0);
}

// The debug log keeps the unstarted coil as a failed event that does not end the run.
TEST_F(CoilCompletionTest, AnUnstartedCoilIsLoggedWithoutEndingTheRun) {
  pulse.CoilArmed = 0;
  link.SetValue(kCoilComplete, "1");
  DebugLogCapture log;
  Count();
  const std::vector<LoggedEvent> events = log.Events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_FALSE(events[0].succeeded);
  EXPECT_EQ(events[0].result, 2);
  EXPECT_NE(events[0].code.find("\"71.65\""), std::string::npos);
  EXPECT_NE(events[0].code.find("not counted"), std::string::npos);
  EXPECT_EQ(log.quitRequests, 0);
}

}  // namespace
}  // namespace windrel::testing
