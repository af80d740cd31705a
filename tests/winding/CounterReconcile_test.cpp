/*
 * Tests how the station's coil counters are squared with the coil journal. A count anchor names a
 * journal coil by number, start time in milliseconds and optional journal identity, and carries
 * how many coils were counted since it. ReadJournalCoils reports whether the journal holds that
 * coil, how many completed coils follow it, and its newest coil. ReconcileCounters moves both
 * counters by the gap between that completed count and the anchor's count, then re-anchors on the
 * newest coil. The store saves the anchor alongside the counters.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "CounterReconcile.h"
#include "JournalWriter.h"
#include "ProductionHistory.h"
#include "RegistryStore.h"
#include "StatusAssert.h"
#include "TempDir.h"

namespace windrel::testing {
namespace {

// Seconds after a fixed base, so journal start times match MillisAt.
journal::Time At(int second) {
  return journal::Time(std::chrono::seconds(1'700'000'000 + second));
}

// The same instant as At, in milliseconds, the unit anchors store.
std::int64_t MillisAt(int second) {
  return (1'700'000'000LL + second) * 1000;
}

TEST(CountAnchorText, ReadsBackWhatItWritesAndNothingElse) {
  // With and without a journal identity; the third field is the count since the anchor.
  for (const CountAnchor& anchor :
       {CountAnchor{41, MillisAt(3), 7, {}},
        CountAnchor{41, MillisAt(3), 7, "5f0c1e2a-9b7d-4c3e-8a21-0d6b4f7e9c13"}}) {
    EXPECT_EQ(ParseAnchor(AnchorText(anchor)), anchor) << AnchorText(anchor);
  }
  // Stored by a station before the identity was kept: three numbers.
  EXPECT_EQ(ParseAnchor("41 5 7"), (CountAnchor{41, 5, 7, {}}));
  // Rejected: too few or too many fields, a doubled, leading or trailing space, a non-number, and
  // a negative first or third field.
  for (const char* bad : {"", "41", "41 5", "41 5 7 a b", "41  5 7", "x 5 7", "-1 5 7", "41 5 -7",
                          "41 5 7 ", " 41 5 7"}) {
    EXPECT_EQ(ParseAnchor(bad), std::nullopt) << '"' << bad << '"';
  }
}

struct ReconcileCase {
  const char* name;
  std::optional<CountAnchor> anchor;
  JournalCoils journal;
  // Both start at 10 and 100; each case sets these expected values.
  std::int32_t coilCount, totalCount;  // afterwards, from 10 and 100
  bool told;
};

class ReconcileTest : public ::testing::TestWithParam<ReconcileCase> {};

TEST_P(ReconcileTest, CountersFollowTheJournalAndTheAnchorMovesToItsNewestCoil) {
  const ReconcileCase& each = GetParam();
  History history;
  history.CoilCount = 10;
  history.TotalCoilCount = 100;
  history.Anchor = each.anchor;
  const std::string note = ReconcileCounters(history, each.journal);
  EXPECT_EQ(history.CoilCount, each.coilCount);
  EXPECT_EQ(history.TotalCoilCount, each.totalCount);
  EXPECT_EQ(!note.empty(), each.told) << note;
  // Whatever the outcome, the anchor moves to the journal's newest coil with its own count reset
  // to 0.
  EXPECT_EQ(history.Anchor, (CountAnchor{each.journal.newest.coil, each.journal.newest.started, 0,
                                         each.journal.newest.journal}));
}

// Three coils counted since coil 5. A journal reporting 4 completed after it raises both counters
// by 1, to 11 and 101; one reporting 2 lowers them to 9 and 99.
const CountAnchor AT_5{5, MillisAt(5), 3, "journal-b"};
const CountAnchor NEWEST_9{9, MillisAt(9), 0, "journal-b"};

INSTANTIATE_TEST_SUITE_P(
    Cases, ReconcileTest,
    ::testing::Values(
        ReconcileCase{
            "FirstComparisonOnlyAnchors", std::nullopt, {true, 4, NEWEST_9}, 10, 100, false},
        ReconcileCase{"InStep", AT_5, {true, 3, NEWEST_9}, 10, 100, false},
        // The journal committed the coil's end; the counters' save was lost.
        ReconcileCase{"CountersBehindAreRaised", AT_5, {true, 4, NEWEST_9}, 11, 101, true},
        // The counters were saved; the journal's end of the coil was lost.
        ReconcileCase{"CountersAheadAreLowered", AT_5, {true, 2, NEWEST_9}, 9, 99, true},
        ReconcileCase{"LoweringStopsAtZero",
                      CountAnchor{5, MillisAt(5), 30, "journal-b"},
                      {true, 0, NEWEST_9},
                      0,
                      70,
                      true},
        ReconcileCase{"AJournalReplacedIsToldAndLeavesTheCounters",
                      AT_5,
                      {false, 0, NEWEST_9},
                      10,
                      100,
                      true}),
    [](const auto& each) { return std::string(each.param.name); });

class JournalCoilsTest : public ::testing::Test {
 protected:
  // Coils 1 to 4 started at seconds 1 to 4: completed, completed, interrupted, completed.
  void WriteCoils() {
    journal::WriterOptions options;
    options.path = path;
    journal::JournalWriter writer(options);
    const journal::Outcome outcomes[] = {journal::Outcome::Completed, journal::Outcome::Completed,
                                         journal::Outcome::Interrupted,
                                         journal::Outcome::Completed};
    // Coil n starts at second n and ends 500 ms later, as MillisAt(n) for the anchors.
    int second = 1;
    for (const journal::Outcome outcome : outcomes) {
      journal::CoilStarted coil;
      coil.time = At(second);
      coil.recipe = "R";
      writer.Post(coil);
      writer.Post(journal::CoilEnded{At(second) + std::chrono::milliseconds(500), outcome});
      ++second;
    }
    writer.Flush();
  }

  TempDir dir;
  std::string path = dir.File("journal.db");
};

TEST_F(JournalCoilsTest, CountsTheCompletedCoilsAfterAnAnchorItHolds) {
  WriteCoils();
  struct Case {
    CountAnchor anchor;
    bool held;
    std::int64_t completedAfter;
  };
  for (const Case& each :
       {Case{{0, 0, 0, {}}, true, 3}, Case{{1, MillisAt(1), 0, {}}, true, 2},
        Case{{4, MillisAt(4), 0, {}}, true, 0},
        // Another journal's coil 1: started at another time.
        Case{{1, MillisAt(50), 0, {}}, false, 0}, Case{{12, MillisAt(12), 0, {}}, false, 0}}) {
    JournalCoils coils;
    ASSERT_TRUE(IsOk(ReadJournalCoils(path, each.anchor, coils)));
    EXPECT_EQ(coils.anchorHeld, each.held) << AnchorText(each.anchor);
    EXPECT_EQ(coils.completedAfter, each.completedAfter) << AnchorText(each.anchor);
    EXPECT_EQ(coils.newest.coil, 4);
    EXPECT_EQ(coils.newest.started, MillisAt(4));
    EXPECT_FALSE(coils.newest.journal.empty());
  }
}

TEST_F(JournalCoilsTest, AnAnchorWithAnIdentityIsHeldOnlyByThatJournal) {
  WriteCoils();
  JournalCoils first;
  // An empty anchor is used only to learn this journal's identity.
  ASSERT_TRUE(IsOk(ReadJournalCoils(path, {}, first)));
  ASSERT_FALSE(first.newest.journal.empty());
  JournalCoils coils;
  ASSERT_TRUE(IsOk(ReadJournalCoils(path, {1, MillisAt(1), 0, first.newest.journal}, coils)));
  EXPECT_TRUE(coils.anchorHeld);
  EXPECT_EQ(coils.completedAfter, 2);
  // Coil 1 of another journal, though started at the same time.
  ASSERT_TRUE(IsOk(ReadJournalCoils(path, {1, MillisAt(1), 0, "another-journal"}, coils)));
  EXPECT_FALSE(coils.anchorHeld);
}

TEST_F(JournalCoilsTest, NoJournalIsAReasonNotAnEmptyJournal) {
  JournalCoils coils;
  const Status read = ReadJournalCoils(path, {}, coils);
  // A missing journal fails, and its reason names the path, rather than reading as zero coils.
  ASSERT_FALSE(read);
  EXPECT_NE(read.Reason().find(path), std::string::npos) << read.Reason();
}

// The store keeps the anchor with the counters, and counting a coil counts it since the anchor.
TEST(CountAnchorStore, SavedWithTheCountersAndCountedWithThem) {
  TempDir dir;
  RegistryStore store(dir.File("registry.db"));
  History history;
  history.Anchor = CountAnchor{5, MillisAt(5), 0, "journal-b"};
  // Each completed coil adds 1 to the counter and to the anchor's count: 0 becomes 2 after two
  // coils.
  ASSERT_TRUE(IsOk(CoilCompleted(history, store)));
  ASSERT_TRUE(IsOk(CoilCompleted(history, store)));

  // A fresh store over the same file shows that both values were persisted.
  RegistryStore reopened(dir.File("registry.db"));
  History loaded;
  ASSERT_TRUE(IsOk(LoadHistory(loaded, reopened)));
  EXPECT_EQ(loaded.CoilCount, 2);
  EXPECT_EQ(loaded.Anchor, (CountAnchor{5, MillisAt(5), 2, "journal-b"}));
}

}  // namespace
}  // namespace windrel::testing
