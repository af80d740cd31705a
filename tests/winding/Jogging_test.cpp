// Jogging: press-and-hold buttons that set a jog bit while held, and the jog counters.
#include <gtest/gtest.h>

#include "DriveTestSupport.h"
#include "Jogging.h"

namespace windrel::testing {
namespace {

class JoggingTest : public DriveTest {
 protected:
  void Press(JogButtonFields& button, int x) { JogPressInline(link, button, x); }
  void Release(JogButtonFields& button) { JogReleaseInline(link, button); }
  JogButtonFields traverse{TRAVERSE_JOG_ID};
  JogButtonFields spindle{SPINDLE_JOG_ID};
};

TEST_F(JoggingTest, PressSideChoosesTheBitReleaseClearsTheSameBit) {
  struct Case {
    int x;
    const char* parameter;
  };
  for (const Case& c : {Case{45, "01.24"}, Case{0, "01.24"}, Case{46, "01.23"}}) {
    link.ClearExchanges();
    Press(traverse, c.x);
    EXPECT_EQ(traverse.Load(), (JogFields{1, c.parameter == std::string("01.24") ? -1 : 1}));
    Release(traverse);
    EXPECT_EQ(link.Writes(), (std::vector<std::string>{W(c.parameter, "+1"), W(c.parameter, "+0")}))
        << "x = " << c.x;
    EXPECT_EQ(traverse.Load(), (JogFields{0, 0}));
  }
}

TEST_F(JoggingTest, SlidingAcrossTheButtonKeepsTheDirectionOfThePress) {
  Press(spindle, 10);
  // The pointer moves to the right half; the release carries no position.
  Release(spindle);
  EXPECT_EQ(link.Writes(), (std::vector<std::string>{W("01.26", "+1"), W("01.26", "+0")}));
}

TEST_F(JoggingTest, JogWriteLogsTheWorkerCodeTextInBothModes) {
  link.Fail(FailRule::Write("01.24"));
  DebugLogCapture log;
  EXPECT_EQ(JogWrite(link, TRAVERSE_JOG_ID, -1, 1), 1);
  EXPECT_EQ(JogWrite(link, TRAVERSE_JOG_ID, 1, 1), 1);  // success: not logged
  EXPECT_EQ(JogWrite(link, TRAVERSE_JOG_ID, 0, 1), 1);  // no direction: nothing written
  EXPECT_EQ(JogWrite(link, 1005, 1, 1), 1);             // not a jog button
  EXPECT_EQ(link.Writes().size(), 2u);
  EXPECT_EQ(log.Codes(), std::vector<std::string>{
                             "ObjPtr->DriveController.WriteValue(SPINDLE_ADDRESS, (const UCHAR *) "
                             "\"01.24\", (const UCHAR *) data, strlen(data))"});
}

TEST_F(JoggingTest, TraverseCounterKeepsWithinTheLimitsSpindleCounterHasNone) {
  SystemLimits limits;
  limits.TraverseMinPos = 0.0f;
  limits.TraverseMaxPos = 10.0f;
  struct Step {
    float position;
    int delta;
    const char* traverse;
  };
  const Step steps[] = {
      {5.0f, -1, "1"},                    // right arrow counts up
      {5.0f, -1, "2"}, {10.0f, -1, "2"},  // at the maximum: no further
      {10.0f, 1, "1"},                    // left arrow counts down
      {0.0f, 1, "1"},                     // at the minimum: no further
      {-1.0f, 1, "1"}, {0.5f, 1, "0"},   {0.5f, 0, "0"},
  };
  for (const Step& s : steps) {
    state.TraversePosition = s.position;
    EXPECT_EQ(JogCounterStep(TRAVERSE_JOG_ID, s.delta, limits, state), s.traverse)
        << s.position << " " << s.delta;
  }
  for (int i = 0; i < 3; ++i) JogCounterStep(SPINDLE_JOG_ID, 1, limits, state);
  EXPECT_EQ(JogCounterStep(SPINDLE_JOG_ID, -1, limits, state), "-2");
  EXPECT_FALSE(JogCounterStep(1005, 1, limits, state).has_value());
}

}  // namespace
}  // namespace windrel::testing
