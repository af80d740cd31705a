// The station winds coils on the simulated drive: the start-up transfer, RUN COIL, the drive
// tick streaming rows and counting coils, the cycle commands, the SYPT error and jogging, all
// read back from what crossed the line and what the drive program saw.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "NextAddress.h"
#include "WindingStation.h"

namespace windrel::testing {
namespace {

std::string W(const std::string& parameter, const std::string& value) {
  return parameter + "=" + value;
}

// The control each write of RUN COIL belongs to, runs of one control collapsed.
Strings ControlsOf(const Strings& writes, const std::array<std::string, ASSOCIATION_COUNT>& a) {
  std::vector<std::string> queue;
  std::string address = a[25];
  for (int k = 0; k < 20; ++k, address = NextAddress(address)) queue.push_back(address);
  Strings controls;
  for (const std::string& write : writes) {
    const std::string parameter = write.substr(0, 5);
    std::string control = "?" + parameter;
    if (parameter == a[11]) control = "12";
    if (parameter == a[12]) control = "13";
    if (parameter == a[14]) control = "15";
    if (parameter >= a[13] && parameter <= a[24]) control = "14";
    if (parameter == a[15]) control = "16-A";
    if (parameter == a[27]) control = "16-D";
    if (std::find(queue.begin(), queue.end(), parameter) != queue.end()) control = "rows";
    if (parameter == a[16]) control = "17";
    if (controls.empty() || controls.back() != control) controls.push_back(control);
  }
  return controls;
}

using WindingOnSimulator = WindingStation;

TEST_F(WindingOnSimulator, StartupTransferWritesEveryRegisterInOrder) {
  Start();
  controller->StartupTransfer();

  Strings expected = {W(A(20), "+0"), W(A(21), "+12250"), W(A(22), "+1")};
  for (std::size_t i = 0; i <= 7; ++i) expected.push_back(W(A(i), "+0"));
  for (const char* jog : {"01.23", "01.24", "01.25", "01.26"}) expected.push_back(W(jog, "+0"));
  for (std::size_t i : {10, 11, 12}) expected.push_back(W(A(i), "+0"));
  for (const char* tension : {"03.01", "03.02", "03.03", "03.04"}) {
    expected.push_back(W(tension, "+0"));
  }
  expected.push_back(W(A(14), "+0"));
  expected.push_back(W(A(15), "+0"));
  expected.push_back(W(A(27), "-1"));
  std::string address = A(25);
  for (int k = 0; k < 20; ++k, address = NextAddress(address)) {
    expected.push_back(W(address, "+0"));
  }
  for (std::size_t i : {16, 17, 23}) expected.push_back(W(A(i), "+0"));

  ASSERT_EQ(expected.size(), 18u + 4u + 3u + 20u + 3u);
  EXPECT_EQ(LineWrites(), expected);
}

TEST_F(WindingOnSimulator, StartupTransferWithoutAssociationsSendsNothing) {
  Start({.associations = false});
  controller->StartupTransfer();
  controller->OnDriveTimer();
  EXPECT_EQ(TraceSize(), 0u);
}

TEST_F(WindingOnSimulator, RunCoilWritesControlsInTheirOrderAndArmsTheDrive) {
  Start();
  controller->StartupTransfer();
  SetGrid(9);
  const std::size_t from = TraceSize();
  controller->OnRunCoil("3", "1.5");

  const Strings writes = LineWrites(from);
  EXPECT_EQ(ControlsOf(writes, station->addresses),
            (Strings{"12", "13", "15", "14", "16-A", "16-D", "rows", "17"}));
  EXPECT_EQ(writes.front(), W(A(11), "+3"));
  EXPECT_EQ(writes[1], W(A(12), "+1500"));
  EXPECT_EQ(writes.back(), W(A(16), "+1"));
  // Four rows of five fields, crossing from menu 4 into menu 5.
  EXPECT_EQ(std::count_if(writes.begin(), writes.end(),
                          [](const std::string& w) { return w[1] == '4' || w[1] == '5'; }),
            20);
  EXPECT_TRUE(program->Snapshot().armed);
}

struct ModeCase {
  const char* name;
  bool workers;
};

class WindingModes : public WindingStation, public ::testing::WithParamInterface<ModeCase> {};

// A 9-row recipe with a stop line at row 5, wound to the end: the drive holds at the stop line,
// the station shows the stopped state, Cycle Resume writes the stop row and then "+4", the coil
// completes and is counted once, and "71.65" is reset.
TEST_P(WindingModes, CoilWithAStopLineIsWoundToTheEndAndCountedOnce) {
  Start({.workers = GetParam().workers});
  controller->StartupTransfer();
  SetGrid(9, {5});
  controller->OnRunCoil("3", "1.5");
  Settle();
  controller->OnCycleStart();
  ASSERT_TRUE(TickUntil([&] { return controller->State().StopLineReached == 1; }));
  EXPECT_EQ(controller->State().LastRecipeStopLine, 5);
  EXPECT_TRUE(program->Snapshot().heldAtStopLine);
  EXPECT_TRUE(station->view.enabled.at("Cycle Resume"));
  EXPECT_TRUE(station->view.enabled.at("Cycle Start"));
  EXPECT_FALSE(station->view.enabled.at("Cycle Stop"));
  EXPECT_EQ(controller->State().RecipeEditable, 1);

  Settle();
  const std::size_t beforeResume = TraceSize();
  controller->OnCycleResume();
  ASSERT_TRUE(TickUntil([&] { return station->view.totalCoilCountText == "1"; }));
  Settle();

  Strings resumeWrites;
  for (const std::string& w : LineWrites(beforeResume)) {
    if (w.rfind(A(27), 0) == 0 || w.rfind(A(7), 0) == 0) resumeWrites.push_back(w);
  }
  ASSERT_GE(resumeWrites.size(), 2u);
  EXPECT_EQ(resumeWrites[0], W(A(27), "+5"));
  EXPECT_EQ(resumeWrites[1], W(A(7), "+4"));
  EXPECT_EQ(station->view.coilCountText, "1");
  EXPECT_EQ(station->history.CoilCount, 1);
  EXPECT_EQ(station->history.TotalCoilCount, 1);
  EXPECT_EQ(simulator->ValueText({71, 65}), "+0");
  EXPECT_FALSE(station->view.enabled.at("Cycle Start"));
  EXPECT_FALSE(station->view.enabled.at("RUN COIL"));
  EXPECT_TRUE(station->view.enabled.at("Home"));

  const sim::WindingCounters counters = program->Counters();
  EXPECT_EQ(counters.coilsCompleted, 1u);
  EXPECT_EQ(counters.staleRows, 0u);
  EXPECT_EQ(counters.stopLines, 1u);
  EXPECT_EQ(station->view.offThreadCalls, 0);
  controller->FlushHistory();
  History stored;
  ASSERT_TRUE(LoadHistory(stored, station->store).IsOk());
  EXPECT_EQ(stored.TotalCoilCount, 1);
}

// Cycle Stop holds the drive where it is; Cycle Resume without a stop line writes only "+4"
// and the coil is wound to the end.
TEST_P(WindingModes, CycleStopAndResumeWithoutAStopLine) {
  Start({.workers = GetParam().workers});
  controller->StartupTransfer();
  SetGrid(9);
  controller->OnRunCoil("3", "1.5");
  Settle();
  controller->OnCycleStart();
  ASSERT_TRUE(TickUntil([&] { return program->Snapshot().currentRow >= 2; }));
  Settle();
  const std::size_t beforeStop = TraceSize();
  controller->OnCycleStop();
  Settle();
  EXPECT_EQ(LineWrites(beforeStop), Strings{W(A(6), "+2")});
  EXPECT_EQ(program->Snapshot().phase, sim::WindingPhase::Held);
  EXPECT_TRUE(station->view.enabled.at("Cycle Resume"));
  EXPECT_EQ(controller->State().RecipeEditable, 1);

  const std::size_t beforeResume = TraceSize();
  controller->OnCycleResume();
  Settle();
  EXPECT_EQ(LineWrites(beforeResume), Strings{W(A(7), "+4")});
  ASSERT_TRUE(TickUntil([&] { return station->view.totalCoilCountText == "1"; }));
  EXPECT_EQ(program->Counters().staleRows, 0u);
  EXPECT_EQ(program->Counters().coilsCompleted, 1u);
}

INSTANTIATE_TEST_SUITE_P(Modes, WindingModes,
                         ::testing::Values(ModeCase{"Inline", false}, ModeCase{"Workers", true}),
                         [](const auto& c) { return std::string(c.param.name); });

// The drive program reports error 3: the register is reset to " 0" before the message is
// shown, and the message is shown once.
TEST_F(WindingOnSimulator, SyptErrorIsShownOnceAfterTheRegisterWasReset) {
  Start();
  SetGrid(9);
  controller->OnRunCoil("3", "1.5");
  const auto reply = simulator->ProgramControl({"error", "3"});
  ASSERT_TRUE(reply && reply->ok);
  Strings writesWhenShown;
  station->view.onMessage = [&](const std::string&) { writesWhenShown = LineWrites(); };

  ASSERT_TRUE(TickUntil([&] { return !station->view.messages.empty(); }));
  const std::size_t afterMessage = TraceSize();
  ASSERT_TRUE(TickUntil([&] { return TraceSize() > afterMessage + 20; }));

  EXPECT_EQ(station->view.messages,
            Strings{"The Unidrive SYPT program has reported error code: 3."});
  ASSERT_FALSE(writesWhenShown.empty());
  EXPECT_EQ(writesWhenShown.back(), W(A(23), " 0"));
  const Strings all = LineWrites();
  EXPECT_EQ(std::count(all.begin(), all.end(), W(A(23), " 0")), 1);
}

// In Manual Mode a press on the traverse button's right part writes "+1" to 01.23 and the
// release "+0" to the same parameter; the drive jogged meanwhile.
TEST_F(WindingOnSimulator, JogPressAndReleaseWriteOneThenZeroToTheSameBit) {
  Start();
  controller->StartupTransfer();
  controller->OnAutoManual();
  EXPECT_TRUE(program->Snapshot().manual);
  const std::size_t from = TraceSize();
  controller->JogPress(1130, 46);
  ASSERT_TRUE(MachineRunsUntil([&] { return program->Snapshot().traversePosition > 0.0; }));
  controller->JogRelease(1130);

  EXPECT_EQ(LineWrites(from), (Strings{W("01.23", "+1"), W("01.23", "+0")}));
}

// Rows shorter than one drive tick (300 ms against 500 ms): the drive moves on by two rows
// between some ticks, and the streaming catches up with every row it moved past, so none is
// wound from a stale slot.
TEST_F(WindingOnSimulator, RowsShorterThanATickAreAllDeliveredInTime) {
  Start({.rowTime = std::chrono::milliseconds{300}});
  controller->StartupTransfer();
  SetGrid(16);
  controller->OnRunCoil("3", "1.5");
  controller->OnCycleStart();
  ASSERT_TRUE(TickUntil([&] { return station->view.totalCoilCountText == "1"; }));

  const sim::WindingCounters counters = program->Counters();
  EXPECT_EQ(counters.rowsTaken, 16u);
  EXPECT_EQ(counters.staleRows, 0u);
  EXPECT_TRUE(EventsOf(sim::EVENT_STALE_ROW).empty());
  EXPECT_EQ(counters.coilsCompleted, 1u);
  EXPECT_TRUE(station->view.messages.empty());
}

}  // namespace
}  // namespace windrel::testing
