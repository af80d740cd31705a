// Cycle Start on a held coil winds it again from its first row, over the turns already on it:
// the station asks first, and No leaves the window and the drive as they were. A first start
// and a start after a finished coil are not asked about.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "CycleCommands.h"
#include "WindingControllerSupport.h"

namespace windrel::testing {
namespace {

using Strings = std::vector<std::string>;

struct RestartCase {
  const char* name;
  // Brings the station to the moment the operator presses Cycle Start.
  std::function<void(ControllerStation&)> before;
  bool answer;
  bool asked;
  bool started;

  friend void PrintTo(const RestartCase& c, std::ostream* out) { *out << c.name; }
};

void RunCoil(ControllerStation& s) {
  s.controller.OnRunCoil("12", "2.5");
  ASSERT_TRUE(s.Settle());
}

void Start(ControllerStation& s) {
  s.controller.OnCycleStart();
  ASSERT_TRUE(s.Settle());
}

void Tick(ControllerStation& s) {
  s.controller.OnDriveTimer();
  ASSERT_TRUE(s.Settle());
  // The worker mode's stop-line check sees the row of the tick before.
  s.controller.OnDriveTimer();
  ASSERT_TRUE(s.Settle());
}

void StartedAndStopped(ControllerStation& s) {
  RunCoil(s);
  Start(s);
  s.link.SetValue(kCurrentRow, "2");
  Tick(s);
  s.controller.OnCycleStop();
  ASSERT_TRUE(s.Settle());
}

void StoppedAtAStopLine(ControllerStation& s) {
  RunCoil(s);
  Start(s);
  s.link.SetValue(kCurrentRow, "5");
  Tick(s);
  ASSERT_EQ(s.controller.State().StopLineReached, 1);
}

void CoilFinishedAndSentAgain(ControllerStation& s) {
  RunCoil(s);
  Start(s);
  s.link.SetValue(kCurrentRow, "2");
  Tick(s);
  s.controller.OnCycleStop();
  s.controller.OnCycleResume();
  s.link.SetValue(kCoilComplete, "1");
  Tick(s);
  ASSERT_EQ(s.view.coilCountText, "1");
  RunCoil(s);
}

class CycleRestart : public ::testing::TestWithParam<RestartCase> {};

TEST_P(CycleRestart, AHeldCoilIsWoundAgainOnlyWhenTheOperatorSaysSo) {
  const RestartCase& c = GetParam();
  for (const bool workers : {false, true}) {
    SCOPED_TRACE(workers ? "drive thread" : "inline");
    ControllerStation s(workers);
    s.SetGrid(9, {5});
    c.before(s);
    if (::testing::Test::HasFatalFailure()) return;
    const std::map<std::string, bool> buttonsBefore = s.view.enabled;
    const CycleState stateBefore = s.controller.State();
    s.link.ClearExchanges();
    s.view.answer = [&](const std::string&) { return c.answer; };

    s.controller.OnCycleStart();
    ASSERT_TRUE(s.Settle());

    EXPECT_EQ(s.view.questions, c.asked ? Strings{std::string(RESTART_QUESTION)} : Strings{});
    const Strings writes = s.Writes();
    if (c.started) {
      EXPECT_NE(std::find(writes.begin(), writes.end(), W(kCycleStart, "+1")), writes.end());
      EXPECT_NE(std::find(writes.begin(), writes.end(), W(kCurrentRow, "+0")), writes.end());
      EXPECT_FALSE(s.view.enabled.at("Cycle Start"));
      EXPECT_TRUE(s.view.enabled.at("Cycle Stop"));
      EXPECT_EQ(s.controller.State().Cycle, CyclePhase::Running);
    } else {
      // No: nothing sent, no button switched, the cycle still held where it was.
      EXPECT_TRUE(writes.empty());
      EXPECT_EQ(s.view.enabled, buttonsBefore);
      EXPECT_EQ(s.controller.State().Cycle, stateBefore.Cycle);
      EXPECT_EQ(s.controller.State().StopLineReached, stateBefore.StopLineReached);
      EXPECT_EQ(s.controller.State().LastRecipeStopLine, stateBefore.LastRecipeStopLine);
      EXPECT_EQ(s.controller.State().RecipeEditable, stateBefore.RecipeEditable);
    }
    EXPECT_EQ(s.view.offThreadCalls, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Controller, CycleRestart,
    ::testing::Values(RestartCase{"FirstStartIsNotAsked", RunCoil, false, false, true},
                      RestartCase{"HeldByCycleStopYes", StartedAndStopped, true, true, true},
                      RestartCase{"HeldByCycleStopNo", StartedAndStopped, false, true, false},
                      RestartCase{"HeldAtAStopLineNo", StoppedAtAStopLine, false, true, false},
                      RestartCase{"HeldAtAStopLineYes", StoppedAtAStopLine, true, true, true},
                      RestartCase{"AfterAFinishedCoilIsNotAsked", CoilFinishedAndSentAgain, false,
                                  false, true}),
    [](const ::testing::TestParamInfo<RestartCase>& param) {
      return std::string(param.param.name);
    });

// A coil that finishes while the question is open is not wound again by a late Yes.
TEST(CycleRestartQuestion, AYesAfterTheCoilFinishedMeanwhileStartsNothing) {
  ControllerStation s(false);
  s.SetGrid(9);
  StartedAndStopped(s);
  s.link.ClearExchanges();
  s.view.answer = [&](const std::string&) {
    s.link.SetValue(kCoilComplete, "1");
    s.controller.OnDriveTimer();
    return true;
  };
  s.controller.OnCycleStart();
  ASSERT_TRUE(s.Settle());
  EXPECT_EQ(s.view.questions.size(), 1u);
  EXPECT_EQ(s.view.coilCountText, "1");
  for (const std::string& w : s.Writes()) EXPECT_NE(w, W(kCycleStart, "+1"));
  EXPECT_FALSE(s.view.enabled.at("Cycle Start"));
}

}  // namespace
}  // namespace windrel::testing
