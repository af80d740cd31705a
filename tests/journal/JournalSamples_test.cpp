// Samples through the writer: kept with the running coil and with their gaps, committed in
// batches rather than one a poll, pruned after their own days, and a journal of the version
// before samples brought up to this one in place.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "JournalFixture.h"
#include "JournalReader.h"
#include "JournalRetention.h"
#include "JournalSchema.h"

namespace windrel::journal::testing {
namespace {

constexpr double DAY = 24 * 60 * 60;

Sample Full(double seconds, float speed) {
  return Sample{At(seconds), speed, 2.5f, 3.0f, 4.25f, 5.5f, 6};
}

using SamplesTest = JournalTest;

TEST_F(SamplesTest, AreKeptWithTheRunningCoilAndAFailedReadStaysAGap) {
  {
    auto writer = Writer();
    writer->Post(Full(1, 100.0f));
    writer->Post(RunCoil("A", 10));
    writer->Post(Full(11, 150.0f));
    // Every read but the layer and the current row failed.
    writer->Post(Sample{At(12), {}, {}, 7.0f, {}, {}, 3});
    writer->Post(CoilEnded{At(20), Outcome::Completed});
    writer->Post(Sample{At(21)});
    writer->Flush();
  }
  EXPECT_EQ(File().Query("SELECT time, coil, spindle_speed, spindle_position, layer,"
                         " traverse_position, traverse_speed, current_row FROM samples"
                         " ORDER BY time"),
            (Rows{{MillisAt(1), "NULL", "100.0", "2.5", "3.0", "4.25", "5.5", "6"},
                  {MillisAt(11), "1", "150.0", "2.5", "3.0", "4.25", "5.5", "6"},
                  {MillisAt(12), "1", "NULL", "NULL", "7.0", "NULL", "NULL", "3"},
                  {MillisAt(21), "NULL", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL"}}));

  // Read back, each value under its own series, and the gaps as none.
  JournalReader reader;
  ASSERT_TRUE(reader.Open(path).IsOk());
  SampleTrace trace;
  ASSERT_TRUE(reader.CoilSamples(1, 1000, trace).IsOk());
  ASSERT_EQ(trace.filled.size(), 2u);
  const SampleBucket& full = trace.filled[0];
  const SampleBucket& gaps = trace.filled[1];
  const std::pair<SampleSeries, double> expected[] = {
      {SampleSeries::SpindleSpeed, 150.0}, {SampleSeries::SpindlePosition, 2.5},
      {SampleSeries::Layer, 3.0},          {SampleSeries::TraversePosition, 4.25},
      {SampleSeries::TraverseSpeed, 5.5},  {SampleSeries::CurrentRow, 6.0},
  };
  for (const auto& [series, value] : expected) {
    ASSERT_TRUE(full[series]) << SampleColumn(series);
    EXPECT_EQ(full[series]->least, value) << SampleColumn(series);
    EXPECT_EQ(full[series]->greatest, value) << SampleColumn(series);
  }
  EXPECT_EQ(full.first, At(11));
  EXPECT_FALSE(gaps[SampleSeries::SpindleSpeed]);
  EXPECT_FALSE(gaps[SampleSeries::TraverseSpeed]);
  ASSERT_TRUE(gaps[SampleSeries::Layer]);
  EXPECT_EQ(gaps[SampleSeries::Layer]->greatest, 7.0);
}

// Counts the commits of the writer's connection, installed before each write.
class CommitCount {
 public:
  std::function<void(sqlite3*)> Hook() {
    return [this](sqlite3* db) { sqlite3_commit_hook(db, &CommitCount::Committed, this); };
  }
  int Count() const { return count_.load(); }

 private:
  static int Committed(void* self) {
    ++static_cast<CommitCount*>(self)->count_;
    return 0;  // go ahead with the commit
  }
  std::atomic<int> count_{0};
};

TEST_F(SamplesTest, ManySamplesWaitForOneCommitWithTheNextEvent) {
  constexpr int SAMPLES = 200;
  CommitCount commits;
  WriterOptions options = Options();
  options.sampleCommitEvery = std::chrono::hours(1);
  options.beforeWrite = commits.Hook();
  JournalWriter writer(options);
  // The file is open and the commits are counted from here.
  writer.Post(Event{At(0), EventKind::Command, "Home"});
  writer.Flush();
  const int before = commits.Count();

  for (int i = 0; i < SAMPLES; ++i) {
    writer.Post(Full(i, static_cast<float>(i)));
    // Room for a writer that wrote every sample to do so.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(File().Value("SELECT count(*) FROM samples"), "0");
  EXPECT_EQ(commits.Count(), before);

  writer.Post(Event{At(SAMPLES), EventKind::Command, "Stop"});
  writer.Flush();
  EXPECT_EQ(commits.Count(), before + 1);
  JournalFile file = File();
  EXPECT_EQ(file.Value("SELECT count(*) FROM samples"), std::to_string(SAMPLES));
  EXPECT_EQ(file.Value("SELECT count(*) FROM events WHERE text = 'Stop'"), "1");
}

TEST_F(SamplesTest, ReachTheDiskWithoutAFlushOnceTheirCommitIsDue) {
  WriterOptions options = Options();
  options.sampleCommitEvery = std::chrono::milliseconds(20);
  JournalWriter writer(options);
  writer.Post(Event{At(0), EventKind::Command, "Home"});
  writer.Flush();
  for (int i = 0; i < 3; ++i) writer.Post(Full(i, 1.0f));
  JournalFile file = File();
  std::string count;
  // Bounded, so that samples that never go fail here instead of hanging.
  for (int wait = 0; wait < 3000 && count != "3"; ++wait) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    count = file.Value("SELECT count(*) FROM samples");
  }
  EXPECT_EQ(count, "3");
}

struct KeepCase {
  const char* name;
  int keepSampleDays;  // 0: the default
  Rows kept;           // the days of the samples left
};

void PrintTo(const KeepCase& row, std::ostream* out) {
  *out << row.name;
}

class SampleRetentionTest : public JournalTest, public ::testing::WithParamInterface<KeepCase> {};

TEST_P(SampleRetentionTest, SamplesGoAfterTheirOwnDaysCoilsAndEventsStay) {
  {
    auto writer = Writer();
    writer->Post(RunCoil("A", 0));
    for (int day : {0, 10, 39, 41, 69}) writer->Post(Full(day * DAY, static_cast<float>(day)));
    writer->Post(CoilEnded{At(69 * DAY + 1), Outcome::Completed});
    writer->Post(Event{At(69 * DAY + 2), EventKind::Station, STATION_CLOSED_TEXT});
  }
  nowSeconds = 70 * DAY;
  {
    WriterOptions options = Options();
    if (GetParam().keepSampleDays > 0) options.keepSampleDays = GetParam().keepSampleDays;
    JournalWriter writer(options);
    writer.Post(Full(70 * DAY, 70.0f));
    writer.Flush();
  }
  JournalFile file = File();
  EXPECT_EQ(file.Query("SELECT spindle_speed FROM samples ORDER BY time"), GetParam().kept);
  EXPECT_EQ(file.Query("SELECT number FROM coils"), (Rows{{"1"}}));
  EXPECT_EQ(file.Value("SELECT count(*) FROM events WHERE text = '" +
                       std::string(STATION_CLOSED_TEXT) + "'"),
            "1");
}

INSTANTIATE_TEST_SUITE_P(
    Days, SampleRetentionTest,
    ::testing::Values(KeepCase{"DefaultMonth", 0, {{"41.0"}, {"69.0"}, {"70.0"}}},
                      KeepCase{"TwoMonths", 60, {{"10.0"}, {"39.0"}, {"41.0"}, {"69.0"}, {"70.0"}}},
                      KeepCase{"OneDay", 1, {{"69.0"}, {"70.0"}}}),
    [](const auto& each) { return std::string(each.param.name); });

TEST_F(SamplesTest, ManyOldSamplesGoABatchAtATime) {
  constexpr int SAMPLES = 2500;
  {
    auto writer = Writer();
    for (int i = 0; i < SAMPLES; ++i) writer->Post(Full(i, 1.0f));
    writer->Post(Full(SAMPLES, 2.0f));
  }
  JournalFile file = File();
  const std::int64_t cutoff = std::stoll(MillisAt(SAMPLES));
  for (const char* left : {"1500", "500", "0"}) {
    bool more = false;
    ASSERT_EQ(sqlite3_exec(file.Db(), "BEGIN", nullptr, nullptr, nullptr), SQLITE_OK);
    ASSERT_TRUE(PruneSampleBatch(file.Db(), cutoff, PRUNE_BATCH_ROWS, more).IsOk());
    ASSERT_EQ(sqlite3_exec(file.Db(), "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_EQ(file.Value("SELECT count(*) FROM samples WHERE time < " + std::to_string(cutoff)),
              left);
    EXPECT_EQ(more, std::string(left) != "0");
  }
  EXPECT_EQ(file.Value("SELECT count(*) FROM samples"), "1");
}

TEST_F(SamplesTest, AJournalOfTheVersionBeforeSamplesIsUpgradedInPlace) {
  {
    auto writer = Writer();
    writer->Post(RunCoil("A", 0));
    writer->Post(CoilEnded{At(10), Outcome::Completed});
    writer->Post(RunCoil("B", 20));
    writer->Post(Event{At(30), EventKind::Station, STATION_CLOSED_TEXT});
  }
  {
    // What the station before samples left: the same tables without the samples.
    JournalFile file = File();
    file.Query("DROP TABLE samples");
    file.Query("PRAGMA user_version=1");
  }
  {
    // Read as it is, it has no samples to show and is no error.
    JournalReader reader;
    ASSERT_TRUE(reader.Open(path).IsOk());
    SampleTrace trace;
    ASSERT_TRUE(reader.CoilSamples(1, 100, trace).IsOk());
    EXPECT_TRUE(trace.filled.empty());
  }
  told.Clear();
  nowSeconds = 100;
  {
    auto writer = Writer();
    writer->Post(RunCoil("C", 100));
    writer->Post(Full(101, 42.0f));
    writer->Flush();
  }
  EXPECT_EQ(told.Lines(), std::vector<std::string>{});
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"journal.db"}));
  JournalFile file = File();
  EXPECT_EQ(file.Value("PRAGMA user_version"), std::to_string(SCHEMA_VERSION));
  EXPECT_EQ(file.Query("SELECT number, recipe, outcome FROM coils ORDER BY number"),
            (Rows{{"1", "A", "completed"}, {"2", "B", "interrupted"}, {"3", "C", "running"}}));
  EXPECT_EQ(file.Query("SELECT coil, spindle_speed FROM samples"), (Rows{{"3", "42.0"}}));
  EXPECT_EQ(file.Query("SELECT name FROM sqlite_master WHERE tbl_name = 'samples' ORDER BY name"),
            (Rows{{"samples"}, {"samples_coil"}, {"samples_time"}}));
}

}  // namespace
}  // namespace windrel::journal::testing
