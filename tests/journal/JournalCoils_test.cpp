// Coil records as the writer keeps them: every outcome, the marks and tallies of the running
// coil, entries for no coil, and the recipe bytes kept once per hash.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "JournalFixture.h"
#include "Sha256.h"

namespace windrel::journal::testing {
namespace {

using ::testing::ElementsAre;

using CoilRecordTest = JournalTest;

// The writer lives only in the inner block, so it is flushed and destroyed before File() opens
// journal.db and reads it back.
TEST_F(CoilRecordTest, CompletedCoilKeepsWhatRunCoilSentItsMarksAndRows) {
  {
    auto writer = Writer();
    writer->Post(RunCoil("Solenoid", 10, "krm of the solenoid"));
    writer->Post(CoilMark{At(12), CoilMarkKind::CycleStart});
    writer->Post(CoilRows{RowTally::Streamed, 3});
    writer->Post(CoilMark{At(20), CoilMarkKind::Stop});
    writer->Post(CoilRows{RowTally::SentAgain, 1});
    writer->Post(CoilMark{At(25), CoilMarkKind::Resume});
    // Tallies of one kind add up: the Streamed posts of 3 and 37 give rows_streamed 40, and the
    // single SentAgain post of 1 gives rows_sent_again 1.
    writer->Post(CoilRows{RowTally::Streamed, 37});
    writer->Post(CoilEnded{At(90), Outcome::Completed});
    writer->Flush();
  }
  JournalFile file = File();
  // started is RunCoil's time At(10), not the later CycleStart mark; tensions are joined with
  // semicolons; and drive_errors is an empty string, not NULL, when the coil saw no drive error.
  EXPECT_THAT(
      file.Query("SELECT number, recipe, recipe_sha256, outcome, started, ended,"
                 " num_coils, direction, layers, home, tensions, rows, rows_streamed,"
                 " rows_sent_again, rows_stale, link_faults, drive_errors FROM coils"),
      ElementsAre(std::vector<std::string>{"1", "Solenoid", Sha256Hex(Bytes("krm of the solenoid")),
                                           "completed", MillisAt(10), MillisAt(90), "8", "1", "3",
                                           "1.25", "100;120;140", "40", "40", "1", "0", "0", ""}));
  // Each CoilMark becomes its own row carrying the running coil's number, with its kind written in
  // snake case, in the order the marks were posted.
  EXPECT_THAT(file.Query("SELECT coil, time, kind FROM marks ORDER BY rowid"),
              ElementsAre(ElementsAre("1", MillisAt(12), "cycle_start"),
                          ElementsAre("1", MillisAt(20), "stop"),
                          ElementsAre("1", MillisAt(25), "resume")));
}

// One case is a whole writer run: its name labels the instance, and every posted entry goes to a
// fresh journal.
struct OutcomeCase {
  const char* name;
  std::vector<Entry> entries;
  // Each coil's outcome and end, by number.
  std::vector<std::vector<std::string>> coils;
};

// gtest prints a parameter through this overload, so a failing case is shown by its name instead
// of as raw bytes.
void PrintTo(const OutcomeCase& row, std::ostream* out) {
  *out << row.name;
}

class CoilOutcomeTest : public JournalTest, public ::testing::WithParamInterface<OutcomeCase> {};

// The whole coils table is compared, ordered by number, so an extra or missing coil row fails the
// case just as a wrong outcome does.
TEST_P(CoilOutcomeTest, EndsAsTheStationSaw) {
  {
    auto writer = Writer();
    for (const Entry& entry : GetParam().entries) writer->Post(entry);
    writer->Flush();
  }
  EXPECT_EQ(File().Query("SELECT number, outcome, ended FROM coils ORDER BY number"),
            GetParam().coils);
}

// The last argument names each instance after its case. A coil that never ends keeps the outcome
// running and a NULL end, which Query reports as the text NULL.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, CoilOutcomeTest,
    ::testing::Values(
        OutcomeCase{"Completed",
                    {RunCoil("A", 10), CoilEnded{At(50), Outcome::Completed}},
                    {{"1", "completed", MillisAt(50)}}},
        // RUN COIL pressed again: the first coil ends when the second starts.
        OutcomeCase{"AbandonedByTheNextRunCoil",
                    {RunCoil("A", 10), RunCoil("B", 30), CoilEnded{At(70), Outcome::Completed}},
                    {{"1", "abandoned", MillisAt(30)}, {"2", "completed", MillisAt(70)}}},
        OutcomeCase{"InterruptedWhenTheStationCloses",
                    {RunCoil("A", 10), Event{At(40), EventKind::Station, STATION_CLOSED_TEXT}},
                    {{"1", "interrupted", MillisAt(40)}}},
        OutcomeCase{"InterruptedAsTheDrivePostsIt",
                    {RunCoil("A", 10), CoilEnded{At(45), Outcome::Interrupted}},
                    {{"1", "interrupted", MillisAt(45)}}},
        OutcomeCase{"StillRunning", {RunCoil("A", 10)}, {{"1", "running", "NULL"}}},
        // An end with no coil running is dropped; so is a second end of the same coil.
        OutcomeCase{
            "EndsWithoutACoilDropped",
            {CoilEnded{At(5), Outcome::Completed}, RunCoil("A", 10),
             CoilEnded{At(20), Outcome::Completed}, CoilEnded{At(25), Outcome::Interrupted}},
            {{"1", "completed", MillisAt(20)}}}),
    [](const auto& c) { return std::string(c.param.name); });

// Marks and row tallies posted before RunCoil or after CoilEnded find no running coil and leave
// nothing behind. The commands posted at those times are still written, with a NULL coil.
TEST_F(CoilRecordTest, MarksAndRowsWithoutARunningCoilAreDroppedEventsAreNot) {
  {
    auto writer = Writer();
    writer->Post(CoilMark{At(1), CoilMarkKind::CycleStart});
    writer->Post(CoilRows{RowTally::Streamed, 4});
    writer->Post(Event{At(2), EventKind::Command, "Cycle Start"});
    writer->Post(RunCoil("A", 10));
    writer->Post(CoilEnded{At(20), Outcome::Completed});
    writer->Post(CoilRows{RowTally::SentAgain, 2});
    writer->Post(CoilMark{At(21), CoilMarkKind::Stop});
    writer->Post(Event{At(22), EventKind::Command, "Stop"});
    writer->Flush();
  }
  JournalFile file = File();
  EXPECT_EQ(file.Value("SELECT count(*) FROM marks"), "0");
  // Both tallies are joined into one value; 0/0 shows that the SentAgain post of 2 after the end
  // did not land on the ended coil.
  EXPECT_EQ(file.Value("SELECT rows_streamed || '/' || rows_sent_again FROM coils"), "0/0");
  EXPECT_THAT(file.Query("SELECT text, coil FROM events WHERE kind = 'command' ORDER BY id"),
              ElementsAre(ElementsAre("Cycle Start", "NULL"), ElementsAre("Stop", "NULL")));
}

TEST_F(CoilRecordTest, FaultsErrorsAndStaleRowsAreTalliedOnTheRunningCoilOnly) {
  {
    auto writer = Writer();
    writer->Post(Event{At(1), EventKind::Link, "no reply", 1});  // before the coil
    writer->Post(RunCoil("A", 10));
    writer->Post(Event{At(11), EventKind::Link, "no reply", 1});
    writer->Post(Event{At(12), EventKind::Link, "back", 0});  // not a fault
    writer->Post(Event{At(13), EventKind::Link, "port gone", 1});
    writer->Post(Event{At(14), EventKind::DriveError, "drive error 17", 17});
    writer->Post(Event{At(15), EventKind::StaleRow, "row 5 reached before it was sent", 5});
    writer->Post(Event{At(16), EventKind::DriveError, "drive error 23", 23});
    writer->Post(Event{At(17), EventKind::StaleRow, "row 9 reached before it was sent", 9});
    writer->Post(Event{At(18), EventKind::Message, "Check the wire guide", 0});
    writer->Post(CoilEnded{At(20), Outcome::Completed});
    writer->Post(Event{At(21), EventKind::DriveError, "drive error 5", 5});  // after the coil
    writer->Flush();
  }
  // Only the eight events from 11 to 18 fall inside coil 1, while those at 1 and 21 carry no coil.
  // Station events are left out so that only the ten posted events are grouped.
  JournalFile file = File();
  // Of the link events at 11, 12 and 13, only the two with code 1 count as faults. Drive errors
  // are listed by code in posting order as 17;23, both stale rows count, and the message counts
  // toward nothing.
  EXPECT_EQ(file.Query("SELECT link_faults, drive_errors, rows_stale FROM coils"),
            (Rows{{"2", "17;23", "2"}}));
  // Each event carries the coil that ran when it happened.
  EXPECT_EQ(file.Query("SELECT coil, count(*) FROM events WHERE kind <> 'station'"
                       " GROUP BY coil ORDER BY coil"),
            (Rows{{"NULL", "2"}, {"1", "8"}}));
}

// The four coils store only a hash, while recipes keeps one row per distinct .krm: the two coils
// posting abc share a row, giving three rows. An empty .krm still gets its own hash and row.
TEST_F(CoilRecordTest, RecipeBytesAreKeptOncePerHash) {
  const std::string abc = "abc";
  {
    auto writer = Writer();
    writer->Post(RunCoil("Solenoid", 10, abc));
    writer->Post(RunCoil("Solenoid copy", 20, abc));
    writer->Post(RunCoil("Toroid", 30, "other rows"));
    writer->Post(RunCoil("Empty", 40, ""));
    writer->Flush();
  }
  JournalFile file = File();
  // The published SHA-256 of "abc" and of nothing.
  const std::string abcHash = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
  const std::string emptyHash = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
  EXPECT_EQ(file.Query("SELECT number, recipe_sha256 FROM coils ORDER BY number"),
            (Rows{{"1", abcHash},
                  {"2", abcHash},
                  {"3", Sha256Hex(Bytes("other rows"))},
                  {"4", emptyHash}}));
  EXPECT_EQ(file.Value("SELECT count(*) FROM recipes"), "3");
  // quote() renders a blob as an X'…' hex literal, so the stored bytes can be compared as text;
  // the hash spliced into the SQL holds only hex digits.
  const auto krm = [&](const std::string& hash) {
    return file.Value("SELECT quote(krm) FROM recipes WHERE sha256 = '" + hash + "'");
  };
  EXPECT_EQ(krm(abcHash), "X'616263'");
  EXPECT_EQ(krm(Sha256Hex(Bytes("other rows"))), "X'6F7468657220726F7773'");
  EXPECT_EQ(krm(emptyHash), "X''");
}

}  // namespace
}  // namespace windrel::journal::testing
