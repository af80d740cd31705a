// A coil wound on the simulated drive, as the production journal hears of it: one record from
// RUN COIL to its completion, every row of the recipe streamed once, a row the drive refused
// sent again, and the link's refusal and return as link events.
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "RecordingJournal.h"
#include "WindingStation.h"

namespace windrel::testing {
namespace {

using journal::EventKind;
using journal::RowTally;

constexpr int ROWS = 12;

struct JournalCase {
  const char* name;
  bool refuseRowZero;  // the drive refuses RUN COIL's copy of row 0
  int sentAgain;
  std::vector<std::string> link;
};

class JournalOnSimulator : public WindingStation,
                           public ::testing::WithParamInterface<JournalCase> {};

TEST_P(JournalOnSimulator, ACoilIsOnRecordFromRunCoilToItsCompletion) {
  RecordingJournal journal;
  Start({.workers = true, .journal = &journal});
  controller->StartupTransfer();
  SetGrid(ROWS);
  // The station's row queue starts at 04.90.
  if (GetParam().refuseRowZero)
    simulator->InjectFault({sim::FaultKind::Nak, 1, sim::ParameterId{4, 90}});
  controller->OnRunCoil("3", "1.5", "Solenoid");
  controller->Queue().WaitIdle();
  simulator->ClearFaults();
  controller->OnCycleStart();
  ASSERT_TRUE(TickUntil([&] { return station->view.totalCoilCountText == "1"; }));
  Settle();

  const auto started = journal.Of<journal::CoilStarted>();
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0].recipe, "Solenoid");
  EXPECT_EQ(started[0].rows, ROWS);
  EXPECT_EQ(started[0].layers, 3);
  EXPECT_EQ(started[0].home, 1.5f);
  // The record's first entry and its last one of the coil.
  const std::vector<journal::Entry> entries = journal.Entries();
  ASSERT_FALSE(entries.empty());
  EXPECT_TRUE(std::holds_alternative<journal::CoilStarted>(entries.front()));
  const auto ended = journal.Of<journal::CoilEnded>();
  ASSERT_EQ(ended.size(), 1u);
  EXPECT_EQ(ended[0].outcome, journal::Outcome::Completed);
  const auto marks = journal.Of<journal::CoilMark>();
  ASSERT_EQ(marks.size(), 1u);
  EXPECT_EQ(marks[0].kind, journal::CoilMarkKind::CycleStart);

  // Every row went into the drive's queue once, however often it was written.
  EXPECT_EQ(journal.Rows(RowTally::Streamed), ROWS);
  EXPECT_EQ(journal.Rows(RowTally::SentAgain), GetParam().sentAgain);
  EXPECT_EQ(program->Counters().rowsTaken, static_cast<unsigned>(ROWS));
  EXPECT_TRUE(journal.Events(EventKind::StaleRow).empty());
  EXPECT_TRUE(journal.Events(EventKind::DriveError).empty());
  std::vector<std::string> link;
  for (const journal::Event& event : journal.Events(EventKind::Link)) {
    link.push_back(event.text);
  }
  EXPECT_EQ(link, GetParam().link);
}

INSTANTIATE_TEST_SUITE_P(
    Line, JournalOnSimulator,
    ::testing::Values(JournalCase{"Clean", false, 0, {}},
                      JournalCase{
                          "RowZeroRefused", true, 1, {"refused: negative acknowledge", "back"}}),
    [](const auto& c) { return std::string(c.param.name); });

}  // namespace
}  // namespace windrel::testing
