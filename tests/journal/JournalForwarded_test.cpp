// What the plant link reads and keeps in the journal: the marks of what the broker acknowledged
// (only ever forwards, never past the records the file holds), the durable mark (moved only in
// a commit with a full sync, and over every record once a write is done), the coils and events
// after a mark and up to a bound in their order, and the writer's word that something new was
// committed.
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <atomic>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <string>
#include <vector>

#include "JournalFixture.h"
#include "JournalReader.h"
#include "JournalSchema.h"

namespace windrel::journal::testing {
namespace {

using ForwardedTest = JournalTest;

// As far as a reader may look: beyond any durable mark.
constexpr std::int64_t ALL = std::numeric_limits<std::int64_t>::max();

struct MarkCase {
  const char* name;
  std::vector<Forwarded> posted;
  std::int64_t coilUpto;
  std::int64_t eventUpto;
  std::int64_t eventCount;
};

class ForwardedMarkTest : public JournalTest, public ::testing::WithParamInterface<MarkCase> {};

// The journal these cases post their marks to: coils 1 and 2, and the writer's own start event
// (1) followed by events 2 to 4.
TEST_P(ForwardedMarkTest, KeepsTheFurthestMarkOfEachStream) {
  {
    auto writer = Writer();
    writer->Post(RunCoil("A", 10));
    writer->Post(CoilEnded{At(20), Outcome::Completed});
    writer->Post(RunCoil("B", 30));
    writer->Post(CoilEnded{At(40), Outcome::Completed});
    for (int i = 0; i < 3; ++i) writer->Post(Event{At(50 + i), EventKind::Command, "Home"});
    for (const Forwarded& mark : GetParam().posted) writer->Post(mark);
  }
  JournalReader reader;
  ASSERT_TRUE(reader.Open(path));
  std::int64_t upto = -1;
  std::int64_t count = -1;
  ASSERT_TRUE(reader.ForwardedMark(COIL_STREAM, upto, count));
  EXPECT_EQ(upto, GetParam().coilUpto);
  ASSERT_TRUE(reader.ForwardedMark(EVENT_STREAM, upto, count));
  EXPECT_EQ(upto, GetParam().eventUpto);
  EXPECT_EQ(count, GetParam().eventCount);
}

INSTANTIATE_TEST_SUITE_P(
    Marks, ForwardedMarkTest,
    ::testing::Values(
        MarkCase{"None", {}, 0, 0, 0},
        MarkCase{"Forwards", {{"coil", 1, 0}, {"coil", 2, 0}, {"event", 3, 1}}, 2, 3, 1},
        MarkCase{"NeverBackwards",
                 {{"coil", 2, 0}, {"coil", 1, 0}, {"event", 4, 1}, {"event", 3, 5}},
                 2,
                 4,
                 1},
        MarkCase{"AGrownBurstOfTheSameEvent",
                 {{"event", 4, 1}, {"event", 4, 3}, {"event", 4, 2}},
                 0,
                 4,
                 3},
        // A mark from a journal since moved aside names records this file does not hold yet.
        MarkCase{
            "NotBeyondTheRecords", {{"coil", 1, 0}, {"coil", 500, 0}, {"event", 90, 1}}, 1, 0, 0},
        MarkCase{"StreamsApart", {{"event", 2, 1}}, 0, 2, 1}),
    [](const auto& each) { return std::string(each.param.name); });

TEST_F(ForwardedTest, AJournalBeforeThePlantLinkHasNoMarksAndGetsTheTableWhenWritten) {
  {
    auto writer = Writer();
    writer->Post(RunCoil("A", 10));
  }
  {
    JournalFile file = File();
    file.Query("DROP TABLE forwarded");
    file.Query("PRAGMA user_version=2");
  }
  JournalReader reader;
  ASSERT_TRUE(reader.Open(path));
  std::int64_t upto = -1;
  std::int64_t count = -1;
  ASSERT_TRUE(reader.ForwardedMark(COIL_STREAM, upto, count));
  EXPECT_EQ(upto, 0);
  EXPECT_EQ(count, 0);
  {
    auto writer = Writer();
    writer->Post(Forwarded{COIL_STREAM, 1, 0});
  }
  ASSERT_TRUE(reader.ForwardedMark(COIL_STREAM, upto, count));
  EXPECT_EQ(upto, 1);
  EXPECT_EQ(File().Value("PRAGMA user_version"), std::to_string(SCHEMA_VERSION));
}

TEST_F(ForwardedTest, CoilsAfterAMarkComeOldestFirstWithTheirStepsAndStopAtTheRunningOne) {
  {
    auto writer = Writer();
    for (int coil = 0; coil < 4; ++coil) {
      const double start = 100.0 * coil;
      writer->Post(RunCoil("R" + std::to_string(coil + 1), start));
      writer->Post(CoilMark{At(start + 1), CoilMarkKind::CycleStart});
      if (coil == 1) writer->Post(CoilMark{At(start + 2), CoilMarkKind::Stop});
      if (coil < 3) writer->Post(CoilEnded{At(start + 50), Outcome::Completed});
    }
    // Coil 5 starts after the running one; it abandons coil 4, which so becomes final.
    writer->Post(RunCoil("R5", 500));
  }
  JournalReader reader;
  ASSERT_TRUE(reader.Open(path));
  std::vector<CoilRecord> coils;
  ASSERT_TRUE(reader.CoilsAfter(1, ALL, 10, coils));
  ASSERT_EQ(coils.size(), 3u);
  EXPECT_EQ(coils[0].number, 2);
  EXPECT_EQ(coils[0].recipe, "R2");
  ASSERT_EQ(coils[0].marks.size(), 2u);
  EXPECT_EQ(coils[0].marks[1].kind, CoilMarkKind::Stop);
  EXPECT_EQ(coils[1].number, 3);
  EXPECT_EQ(coils[1].marks.size(), 1u);
  EXPECT_EQ(coils[2].number, 4);
  EXPECT_EQ(coils[2].outcome, Outcome::Abandoned);
  EXPECT_EQ(coils[2].marks.size(), 1u);

  ASSERT_TRUE(reader.CoilsAfter(0, ALL, 2, coils));
  ASSERT_EQ(coils.size(), 2u);
  EXPECT_EQ(coils[1].number, 2);
  ASSERT_TRUE(reader.CoilsAfter(4, ALL, 10, coils));
  EXPECT_TRUE(coils.empty());
  // Nothing beyond the bound, however many are there.
  ASSERT_TRUE(reader.CoilsAfter(0, 3, 10, coils));
  ASSERT_EQ(coils.size(), 3u);
  EXPECT_EQ(coils[2].number, 3);
  ASSERT_TRUE(reader.CoilsAfter(3, 3, 10, coils));
  EXPECT_TRUE(coils.empty());
}

TEST_F(ForwardedTest, EventsAfterAMarkIncludeTheMarkedOneOnlyWhenItsBurstGrew) {
  auto writer = Writer();
  writer->Post(Event{At(10), EventKind::Command, "Home"});
  writer->Post(Event{At(11), EventKind::Link, "no reply", 1});
  writer->Flush();
  JournalReader reader;
  ASSERT_TRUE(reader.Open(path));
  // Event 1 is the writer's start, 2 the command, 3 the burst.
  std::vector<EventRecord> events;
  ASSERT_TRUE(reader.EventsAfter(1, 1, ALL, ALL, 10, events));
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].id, 2);
  EXPECT_EQ(events[1].id, 3);
  ASSERT_TRUE(reader.EventsAfter(3, 1, ALL, ALL, 10, events));
  EXPECT_TRUE(events.empty());

  writer->Post(Event{At(20), EventKind::Link, "no reply", 1});
  writer->Flush();
  ASSERT_TRUE(reader.EventsAfter(3, 1, ALL, ALL, 10, events));
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].id, 3);
  EXPECT_EQ(events[0].count, 2);
  EXPECT_EQ(events[0].lastTime, At(20));
  ASSERT_TRUE(reader.EventsAfter(3, 2, ALL, ALL, 10, events));
  EXPECT_TRUE(events.empty());

  // Bounded: the burst as it was at the bound is not read again grown beyond it, and nothing
  // after the bound's event comes.
  writer->Post(Event{At(30), EventKind::Command, "Home"});
  writer->Flush();
  ASSERT_TRUE(reader.EventsAfter(1, 1, 3, 1, 10, events));
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].id, 2);
  ASSERT_TRUE(reader.EventsAfter(1, 1, 3, 2, 10, events));
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[1].id, 3);
  ASSERT_TRUE(reader.EventsAfter(3, 1, 3, 2, 10, events));
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].count, 2);
  ASSERT_TRUE(reader.EventsAfter(3, 2, 4, 1, 10, events));
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].id, 4);
}

TEST_F(ForwardedTest, TheWriterSaysSoAfterRecordsButNotAfterSamplesOrMarksAlone) {
  std::mutex mutex;
  std::condition_variable changed;
  int calls = 0;
  WriterOptions options = Options();
  options.written = [&] {
    std::lock_guard lock(mutex);
    ++calls;
    changed.notify_all();
  };
  JournalWriter writer(options);
  const auto waitForCalls = [&](int at_least) {
    std::unique_lock lock(mutex);
    changed.wait_for(lock, std::chrono::seconds(30), [&] { return calls >= at_least; });
    return calls;
  };
  // Opening journals the station's start.
  ASSERT_GE(waitForCalls(1), 1);
  writer.Flush();
  const int afterOpen = waitForCalls(1);

  writer.Post(Sample{At(1), 10.0f});
  writer.Flush();
  writer.Post(Forwarded{EVENT_STREAM, 1, 1});
  writer.Flush();
  {
    std::lock_guard lock(mutex);
    EXPECT_EQ(calls, afterOpen);
  }
  writer.Post(Event{At(2), EventKind::Command, "Home"});
  writer.Flush();
  std::lock_guard lock(mutex);
  EXPECT_EQ(calls, afterOpen + 1);
}

struct DurableCase {
  const char* name;
  std::vector<Entry> entries;  // after the writer's own start (event 1)
  std::int64_t coilUpto;
  std::int64_t eventUpto;
  std::int64_t eventCount;
};

void PrintTo(const DurableCase& row, std::ostream* out) {
  *out << row.name;
}

class DurableMarkTest : public JournalTest, public ::testing::WithParamInterface<DurableCase> {};

// Whatever a write held, everything it committed is durable once it is done.
TEST_P(DurableMarkTest, CoversEveryRecordOnceWritten) {
  auto writer = Writer();
  for (const Entry& entry : GetParam().entries) writer->Post(entry);
  writer->Flush();
  JournalReader reader;
  ASSERT_TRUE(reader.Open(path));
  std::int64_t upto = -1;
  std::int64_t count = -1;
  ASSERT_TRUE(reader.DurableMark(COIL_STREAM, upto, count));
  EXPECT_EQ(upto, GetParam().coilUpto);
  ASSERT_TRUE(reader.DurableMark(EVENT_STREAM, upto, count));
  EXPECT_EQ(upto, GetParam().eventUpto);
  EXPECT_EQ(count, GetParam().eventCount);
}

INSTANTIATE_TEST_SUITE_P(
    Writes, DurableMarkTest,
    ::testing::Values(
        DurableCase{
            "EventsAlone",
            {Event{At(1), EventKind::Command, "Home"}, Event{At(2), EventKind::Message, "Homed"}},
            0,
            3,
            1},
        DurableCase{"ABurstThatGrew",
                    {Event{At(1), EventKind::Link, "no reply", 1},
                     Event{At(2), EventKind::Link, "no reply", 1},
                     Event{At(3), EventKind::Link, "no reply", 1}},
                    0,
                    2,
                    3},
        // The running coil's record is not final: only the ended one before it is covered.
        DurableCase{"ACoilEndedAndOneRunning",
                    {RunCoil("A", 10), CoilEnded{At(20), Outcome::Completed}, RunCoil("B", 30),
                     Event{At(31), EventKind::Command, "Cycle Start"}},
                    1,
                    2,
                    1},
        DurableCase{"AnAbandonedCoil", {RunCoil("A", 10), RunCoil("B", 20)}, 1, 1, 1},
        // The writer's start is durable; nothing else is there to cover.
        DurableCase{"SamplesAndMarksAlone",
                    {Sample{At(1), 10.0f}, Forwarded{EVENT_STREAM, 1, 1}},
                    0,
                    1,
                    1}),
    [](const auto& each) { return std::string(each.param.name); });

// The statements the writer's connection runs, as SQLite traces them.
class StatementTrace {
 public:
  void Attach(sqlite3* db) {
    if (attached_.exchange(true)) return;
    sqlite3_trace_v2(db, SQLITE_TRACE_STMT, &StatementTrace::Traced, this);
  }
  std::vector<std::string> Statements() const {
    std::lock_guard lock(mutex_);
    return statements_;
  }
  void Clear() {
    std::lock_guard lock(mutex_);
    statements_.clear();
  }

 private:
  static int Traced(unsigned, void* self, void*, void* sql) {
    auto* trace = static_cast<StatementTrace*>(self);
    std::lock_guard lock(trace->mutex_);
    trace->statements_.emplace_back(static_cast<const char*>(sql));
    return 0;
  }

  std::atomic<bool> attached_{false};
  mutable std::mutex mutex_;
  std::vector<std::string> statements_;
};

bool Has(const std::string& statement, const char* part) {
  return statement.find(part) != std::string::npos;
}

// The mark may only say durable what a full sync put on the disk: it moves in a transaction that
// commits with synchronous=FULL, so the sync and the mark's visibility are one commit. Samples
// and the plant link's own marks never cost a sync.
TEST_F(ForwardedTest, TheDurableMarkMovesOnlyInACommitWithAFullSync) {
  StatementTrace trace;
  WriterOptions options = Options();
  options.beforeWrite = [&](sqlite3* db) { trace.Attach(db); };
  JournalWriter writer(options);
  writer.Post(Sample{At(1), 10.0f});
  writer.Flush();
  trace.Clear();

  writer.Post(Sample{At(2), 10.0f});
  writer.Post(Forwarded{EVENT_STREAM, 1, 1});
  writer.Flush();
  for (const std::string& statement : trace.Statements()) {
    EXPECT_FALSE(Has(statement, "synchronous=FULL")) << "samples and marks alone";
  }

  for (int i = 0; i < 20; ++i) writer.Post(Event{At(3 + i), EventKind::Command, "Home"});
  writer.Post(RunCoil("A", 30));
  writer.Post(Event{At(31), EventKind::Command, "Cycle Start"});
  writer.Post(CoilEnded{At(40), Outcome::Completed});
  writer.Post(Event{At(41), EventKind::Message, "Coil complete"});
  writer.Flush();

  bool full = false;
  bool inTransaction = false;
  int moved = 0;
  bool eventsSinceMark = false;
  for (const std::string& statement : trace.Statements()) {
    if (Has(statement, "synchronous=FULL")) full = true;
    if (Has(statement, "synchronous=NORMAL")) full = false;
    if (Has(statement, "BEGIN")) inTransaction = true;
    if (Has(statement, "COMMIT") || Has(statement, "ROLLBACK")) inTransaction = false;
    if (Has(statement, "INTO events")) eventsSinceMark = true;
    if (Has(statement, "INTO durable")) {
      EXPECT_TRUE(full && inTransaction) << "the durable mark moved in a commit without a sync";
      ++moved;
      eventsSinceMark = false;
    }
  }
  // At least the coil's start and end, and the events after the end (how the writer's passes
  // cut the events before may add more).
  EXPECT_GE(moved, 3);
  EXPECT_FALSE(eventsSinceMark) << "events were left beyond the durable mark";
}

// A station killed between a commit and its sync leaves records beyond the mark; the next
// start's own synchronous commit puts them on the disk and moves the mark over them.
TEST_F(ForwardedTest, RecordsADeadStationLeftBeyondTheMarkAreDurableAfterTheNextStart) {
  Writer()->Post(Event{At(1), EventKind::Command, "Home"});
  {
    JournalFile file = File();
    file.Query("INSERT INTO events(time, last_time, kind, text) VALUES(" + MillisAt(2) + ", " +
               MillisAt(2) + ", 'command', 'Stop')");
  }
  JournalReader reader;
  ASSERT_TRUE(reader.Open(path));
  std::int64_t upto = -1;
  std::int64_t count = -1;
  ASSERT_TRUE(reader.DurableMark(EVENT_STREAM, upto, count));
  // The start (1) and Home (2) are durable; Stop (3) is not.
  ASSERT_EQ(upto, 2);
  std::vector<EventRecord> events;
  ASSERT_TRUE(reader.EventsAfter(0, 0, upto, count, 10, events));
  EXPECT_EQ(events.size(), 2u);

  Writer()->Flush();
  ASSERT_TRUE(reader.DurableMark(EVENT_STREAM, upto, count));
  // Stop (3), the recovery (4) and the new start (5).
  EXPECT_EQ(upto, 5);
}

}  // namespace
}  // namespace windrel::journal::testing
