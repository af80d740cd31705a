// Cycle Stop is available whenever the drive may be winding, on the simulated drive and its
// winding program, in both modes: sampled at every tick while the drive winds after a Resume
// from a stop line, after a restart answered Yes, and after a Cycle Start whose answer the line
// lost although the drive took it.
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "FaultPlan.h"
#include "ParameterId.h"
#include "WindingStation.h"

namespace windrel::testing {
namespace {

// What came before the winding that is sampled: once, each of them took Cycle Stop away.
enum class Lead { ResumeFromAStopLine, RestartAnsweredYes, LostStartAnswer };

class CycleStopOnSimulator : public WindingStation,
                             public ::testing::WithParamInterface<std::tuple<Lead, bool>> {
 protected:
  // To the stop line at row 3 of 9, the drive held there.
  void ToTheStopLine() {
    controller->OnRunCoil("3", "1.5");
    Settle();
    controller->OnCycleStart();
    ASSERT_TRUE(TickUntil([&] { return controller->State().StopLineReached == 1; }));
    ASSERT_TRUE(program->Snapshot().heldAtStopLine);
  }

  void LeadUp(Lead lead) {
    switch (lead) {
      case Lead::ResumeFromAStopLine:
        ToTheStopLine();
        controller->OnCycleResume();
        break;
      case Lead::RestartAnsweredYes:
        ToTheStopLine();
        station->view.answer = [](const std::string&) { return true; };
        controller->OnCycleStart();
        break;
      case Lead::LostStartAnswer:
        controller->OnRunCoil("3", "1.5");
        Settle();
        // The drive takes the start; its answer comes after the station stopped waiting.
        simulator->InjectFault({sim::FaultKind::Late, 1, sim::ParseParameterId(A(5))});
        controller->OnCycleStart();
        Settle();
        simulator->ClearFaults();
        break;
    }
  }
};

TEST_P(CycleStopOnSimulator, StaysAvailableWhileTheDriveWinds) {
  const auto& [lead, workers] = GetParam();
  Start({.workers = workers});
  controller->StartupTransfer();
  SetGrid(9, {3});
  LeadUp(lead);
  if (HasFatalFailure()) return;
  int sampled = 0;
  ASSERT_TRUE(TickUntil([&] {
    if (program->Snapshot().phase == sim::WindingPhase::Winding) {
      ++sampled;
      EXPECT_TRUE(station->view.Enabled("Cycle Stop"))
          << "the drive winds row " << program->Snapshot().currentRow;
    }
    // Until the stop line again (after a restart), or the coil's end.
    return controller->State().StopLineReached == 1 || station->history.CoilCount == 1;
  }));
  EXPECT_GT(sampled, 4);
  EXPECT_EQ(program->Counters().staleRows, 0u);
}

std::string CaseName(const ::testing::TestParamInfo<std::tuple<Lead, bool>>& info) {
  static const char* const LEAD_NAMES[] = {"ResumeFromAStopLine", "RestartAnsweredYes",
                                           "LostStartAnswer"};
  return std::string(LEAD_NAMES[static_cast<int>(std::get<0>(info.param))]) +
         (std::get<1>(info.param) ? "OnTheDriveThread" : "Inline");
}

INSTANTIATE_TEST_SUITE_P(Leads, CycleStopOnSimulator,
                         ::testing::Combine(::testing::Values(Lead::ResumeFromAStopLine,
                                                              Lead::RestartAnsweredYes,
                                                              Lead::LostStartAnswer),
                                            ::testing::Bool()),
                         CaseName);

}  // namespace
}  // namespace windrel::testing
