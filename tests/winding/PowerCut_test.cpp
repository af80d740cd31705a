// The station's two files through a power cut: the production journal and the coil counters of
// the settings store, on a disk that keeps only what was synced. After the power comes back
// the journal opens (or is moved aside and told), every coil whose end was committed is there,
// and the counters, brought in step at start-up, agree with the journal.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "CounterReconcile.h"
#include "JournalReader.h"
#include "JournalWriter.h"
#include "PowerCutVfs.h"
#include "ProductionHistory.h"
#include "RegistryStore.h"
#include "StatusAssert.h"
#include "TempDir.h"

namespace windrel::testing {
namespace {

using journal::Clock;
using journal::Outcome;

enum class Cut {
  MidCoil,           // a coil running, its events and samples posted
  AfterTheCoilsEnd,  // the journal has the coil's end; the counters' save did not happen
  AfterTheCounters,  // the counters were saved; the coil's end was not yet posted
  DuringRetention,   // the writer pruning a year's old events
};

struct CutCase {
  const char* name;
  Cut cut;
};

class PowerCutTest : public ::testing::TestWithParam<CutCase> {
 protected:
  std::unique_ptr<journal::JournalWriter> StartWriter() {
    journal::WriterOptions options;
    options.path = journalPath;
    options.keepDays = 365;
    options.tell = [this](const std::string& text) {
      std::lock_guard lock(toldMutex);
      told.push_back(text);
    };
    return std::make_unique<journal::JournalWriter>(options);
  }

  // The window's start: the counters loaded and brought in step with the journal.
  History StartCounters(RegistryStore& store) {
    History history;
    EXPECT_TRUE(IsOk(LoadHistory(history, store)));
    const CountersInStep inStep = BringCountersInStep(history, store, journalPath);
    EXPECT_EQ(inStep.trouble, "");
    return history;
  }

  // The writer's start, with the journal open (and a coil a dead station left marked) once
  // this returns.
  std::unique_ptr<journal::JournalWriter> StartStation() {
    auto writer = StartWriter();
    writer->Post(journal::Event{Clock::now(), journal::EventKind::Station, "on", 0});
    writer->Flush();
    return writer;
  }

  static void StartCoil(journal::JournalWriter& writer, const std::string& recipe) {
    journal::CoilStarted coil;
    coil.time = Clock::now();
    coil.recipe = recipe;
    coil.rows = 3;
    writer.Post(coil);
    writer.Post(journal::CoilMark{Clock::now(), journal::CoilMarkKind::CycleStart});
    writer.Post(journal::Event{Clock::now(), journal::EventKind::Command, "RUN COIL", 0});
    for (int i = 0; i < 10; ++i) {
      journal::Sample sample;
      sample.time = Clock::now();
      sample.currentRow = i % 3;
      writer.Post(sample);
    }
  }

  // A coil to its end as the station records it: the journal's end, then the counters' save.
  static void WindCoil(journal::JournalWriter& writer, History& history, RegistryStore& store,
                       const std::string& recipe) {
    StartCoil(writer, recipe);
    writer.Post(journal::CoilEnded{Clock::now(), Outcome::Completed});
    writer.Flush();
    ASSERT_TRUE(IsOk(CoilCompleted(history, store)));
  }

  std::vector<journal::CoilRecord> Coils() const {
    journal::JournalReader reader;
    EXPECT_TRUE(IsOk(reader.Open(journalPath)));
    std::vector<journal::CoilRecord> coils;
    EXPECT_TRUE(IsOk(reader.Coils({}, 0, 1000, coils)));
    return coils;
  }

  PowerCutVfs disk;
  TempDir dir;
  std::string journalPath = dir.File("journal.db");
  std::string storePath = dir.File("registry.db");
  std::mutex toldMutex;
  std::vector<std::string> told;
};

TEST_P(PowerCutTest, TheJournalOpensKeepsWhatWasCommittedAndTheCountersAgreeWithIt) {
  const Cut cut = GetParam().cut;
  auto store = std::make_unique<RegistryStore>(storePath);
  auto writer = StartStation();
  History history = StartCounters(*store);
  if (cut == Cut::DuringRetention) {
    // A year of old events, then a station started past their keeping time.
    for (int i = 0; i < 2500; ++i) {
      writer->Post(journal::Event{Clock::now() - std::chrono::days(400),
                                  journal::EventKind::Station, "old " + std::to_string(i), 0});
    }
  }
  WindCoil(*writer, history, *store, "A");
  WindCoil(*writer, history, *store, "B");
  if (cut == Cut::DuringRetention) {
    writer.reset();
    writer = StartStation();  // the first batch of pruning is done by now
  }
  switch (cut) {
    case Cut::MidCoil:
      StartCoil(*writer, "C");
      writer->Flush();
      break;
    case Cut::AfterTheCoilsEnd:
      StartCoil(*writer, "C");
      writer->Post(journal::CoilEnded{Clock::now(), Outcome::Completed});
      writer->Flush();
      break;
    case Cut::AfterTheCounters:
      StartCoil(*writer, "C");
      writer->Flush();
      ASSERT_TRUE(IsOk(CoilCompleted(history, *store)));
      break;
    case Cut::DuringRetention:
      break;
  }
  const bool cEnded = cut == Cut::AfterTheCoilsEnd;

  disk.PowerCut();
  writer.reset();
  store.reset();
  ASSERT_EQ(disk.PowerOn(), "");
  ASSERT_GT(disk.Syncs(), 0);

  // The station starts again.
  writer = StartStation();
  store = std::make_unique<RegistryStore>(storePath);
  const History after = StartCounters(*store);
  {
    std::lock_guard lock(toldMutex);
    for (const std::string& line : told)
      EXPECT_EQ(line.find("moved aside"), std::string::npos) << line;
  }

  const std::vector<journal::CoilRecord> coils = Coils();  // newest first
  std::vector<std::string> recipes;
  std::int32_t completed = 0;
  for (auto coil = coils.rbegin(); coil != coils.rend(); ++coil) {
    recipes.push_back(coil->recipe);
    if (coil->outcome == Outcome::Completed) ++completed;
  }
  // Coil ends are synced commits: A and B, and C's start where its end or its start was flushed.
  const std::vector<std::string> expected = cut == Cut::DuringRetention
                                                ? std::vector<std::string>{"A", "B"}
                                                : std::vector<std::string>{"A", "B", "C"};
  EXPECT_EQ(recipes, expected);
  if (!coils.empty() && cut != Cut::DuringRetention) {
    EXPECT_EQ(coils.front().outcome, cEnded ? Outcome::Completed : Outcome::Interrupted);
  }
  EXPECT_EQ(after.CoilCount, completed);
  EXPECT_EQ(after.TotalCoilCount, completed);
}

INSTANTIATE_TEST_SUITE_P(Cuts, PowerCutTest,
                         ::testing::Values(CutCase{"MidCoil", Cut::MidCoil},
                                           CutCase{"AfterTheCoilsEnd", Cut::AfterTheCoilsEnd},
                                           CutCase{"AfterTheCounters", Cut::AfterTheCounters},
                                           CutCase{"DuringRetention", Cut::DuringRetention}),
                         [](const auto& each) { return std::string(each.param.name); });

// The shim itself: a commit never synced is gone after the power comes back, a synced one stays.
TEST(PowerCutDisk, KeepsOnlyWhatWasSynced) {
  PowerCutVfs disk;
  TempDir dir;
  const std::string path = dir.File("plain.db");
  const auto exec = [](sqlite3* db, const char* sql) {
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &error);
    EXPECT_EQ(rc, SQLITE_OK) << sql << ": " << (error ? error : "");
    sqlite3_free(error);
  };
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  exec(db, "PRAGMA journal_mode=WAL");
  exec(db, "PRAGMA synchronous=FULL");
  exec(db, "CREATE TABLE t(text)");
  exec(db, "INSERT INTO t VALUES('synced')");
  exec(db, "PRAGMA synchronous=OFF");
  exec(db, "INSERT INTO t VALUES('not synced')");
  disk.PowerCut();
  sqlite3_close(db);
  ASSERT_EQ(disk.PowerOn(), "");

  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  std::vector<std::string> rows;
  sqlite3_exec(
      db, "SELECT text FROM t",
      [](void* out, int, char** values, char**) {
        static_cast<std::vector<std::string>*>(out)->push_back(values[0]);
        return 0;
      },
      &rows, nullptr);
  sqlite3_close(db);
  EXPECT_EQ(rows, std::vector<std::string>{"synced"});
}

}  // namespace
}  // namespace windrel::testing
