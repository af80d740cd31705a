// The reader's trends over samples made by hand: what each bucket keeps (a spike's greatest
// value, a gap as none), where a range starts and ends, a coil's trace, and the reasons for
// what it will not read.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cmath>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "JournalReader.h"
#include "JournalSchema.h"
#include "JournalTime.h"
#include "TempDir.h"

namespace windrel::journal {
namespace {

// 2026-03-01T00:00:00Z.
constexpr std::int64_t MARCH_FIRST = 1772323200000;
constexpr std::int64_t SECOND = 1000;

Time AtSecond(double seconds) {
  return FromStoredTime(MARCH_FIRST + std::llround(seconds * SECOND));
}

// A sample of the spindle speed alone; none is a failed read.
struct SpeedAt {
  double seconds;
  std::optional<double> speed;
};

class SampleJournal {
 public:
  SampleJournal() {
    EXPECT_EQ(sqlite3_open(path_.c_str(), &db_), SQLITE_OK);
    Exec("PRAGMA synchronous=OFF");
    Exec(SCHEMA_SQL);
  }
  ~SampleJournal() { sqlite3_close(db_); }
  SampleJournal(const SampleJournal&) = delete;
  SampleJournal& operator=(const SampleJournal&) = delete;

  void Exec(const std::string& sql) {
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
        << (error ? error : "") << " in " << sql;
    sqlite3_free(error);
  }
  void AddSpeeds(const std::vector<SpeedAt>& samples, const std::string& coil = "NULL") {
    Exec("BEGIN");
    for (const SpeedAt& sample : samples) {
      const std::string speed = sample.speed ? std::to_string(*sample.speed) : "NULL";
      Exec("INSERT INTO samples(time, coil, spindle_speed) VALUES(" +
           std::to_string(ToStoredTime(AtSecond(sample.seconds))) + ", " + coil + ", " + speed +
           ")");
    }
    Exec("COMMIT");
  }
  void AddCoil(std::int64_t number, double started, std::optional<double> ended) {
    const std::string end =
        ended ? std::to_string(ToStoredTime(AtSecond(*ended))) : std::string("NULL");
    Exec("INSERT INTO coils(number, recipe, recipe_sha256, outcome, started, ended) VALUES(" +
         std::to_string(number) + ", 'R', 'aa', '" + (ended ? "completed" : "running") + "', " +
         std::to_string(ToStoredTime(AtSecond(started))) + ", " + end + ")");
  }
  const std::string& Path() const { return path_; }

 private:
  windrel::testing::TempDir dir_;
  std::string path_ = dir_.File("journal.db");
  sqlite3* db_ = nullptr;
};

// What a bucket should hold of the spindle speed; none for a gap.
struct BucketIs {
  int index;
  std::int64_t samples;
  std::optional<double> least;
  std::optional<double> greatest;
};

struct BucketCase {
  const char* name;
  std::vector<SpeedAt> samples;
  double from;
  double to;
  int buckets;
  std::vector<BucketIs> expected;
};

void PrintTo(const BucketCase& row, std::ostream* out) {
  *out << row.name;
}

std::vector<SpeedAt> Steady(double from, double to, double every, double speed) {
  std::vector<SpeedAt> samples;
  for (double t = from; t < to; t += every) samples.push_back({t, speed});
  return samples;
}

std::vector<SpeedAt> WithSpike() {
  std::vector<SpeedAt> samples = Steady(0, 100, 0.5, 300);
  samples[115].speed = 1250;  // 57.5 s
  samples[116].speed = 2;     // and a dip right after it, in the same bucket
  return samples;
}

std::vector<SpeedAt> WithGaps() {
  std::vector<SpeedAt> samples;
  for (int t = 0; t < 10; ++t) {
    if (t == 6 || t == 7) continue;  // no samples at all: polling was off
    // The reads at 4 and 5 s failed; the one at 3 s did not.
    samples.push_back(
        {static_cast<double>(t), t == 4 || t == 5 ? std::nullopt : std::optional<double>(t * 10)});
  }
  return samples;
}

class BucketTest : public ::testing::TestWithParam<BucketCase> {};

TEST_P(BucketTest, KeepsTheLeastAndGreatestOfEachBucketAndItsGaps) {
  const BucketCase& row = GetParam();
  SampleJournal journal;
  journal.AddSpeeds(row.samples);
  JournalReader reader;
  ASSERT_TRUE(reader.Open(journal.Path()).IsOk());
  SampleTrace trace;
  ASSERT_TRUE(reader.Samples(AtSecond(row.from), AtSecond(row.to), row.buckets, trace).IsOk());
  EXPECT_EQ(trace.from, AtSecond(row.from));
  EXPECT_EQ(trace.to, AtSecond(row.to));
  EXPECT_EQ(trace.buckets, row.buckets);

  std::vector<BucketIs> got;
  for (const SampleBucket& bucket : trace.filled) {
    const auto& speed = bucket[SampleSeries::SpindleSpeed];
    got.push_back({bucket.index, bucket.samples, speed ? std::optional(speed->least) : std::nullopt,
                   speed ? std::optional(speed->greatest) : std::nullopt});
    EXPECT_FALSE(bucket[SampleSeries::Layer]) << "never read, so a gap";
    EXPECT_LE(bucket.first, bucket.last);
  }
  ASSERT_EQ(got.size(), row.expected.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].index, row.expected[i].index) << "bucket " << i;
    EXPECT_EQ(got[i].samples, row.expected[i].samples) << "bucket " << i;
    EXPECT_EQ(got[i].least, row.expected[i].least) << "bucket " << i;
    EXPECT_EQ(got[i].greatest, row.expected[i].greatest) << "bucket " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BucketTest,
    ::testing::Values(
        BucketCase{"Spike",
                   WithSpike(),
                   0,
                   100,
                   10,
                   {{0, 20, 300, 300},
                    {1, 20, 300, 300},
                    {2, 20, 300, 300},
                    {3, 20, 300, 300},
                    {4, 20, 300, 300},
                    {5, 20, 2, 1250},
                    {6, 20, 300, 300},
                    {7, 20, 300, 300},
                    {8, 20, 300, 300},
                    {9, 20, 300, 300}}},
        // Two seconds a bucket: 4 and 5 s are all failed reads, 6 and 7 s have no samples.
        BucketCase{
            "Gaps",
            WithGaps(),
            0,
            10,
            5,
            {{0, 2, 0, 10}, {1, 2, 20, 30}, {2, 2, std::nullopt, std::nullopt}, {4, 2, 80, 90}}},
        BucketCase{"EmptyRange", Steady(0, 10, 1, 5), 20, 30, 10, {}},
        BucketCase{"OneSample", {{7.25, 42}}, 0, 10, 4, {{2, 1, 42, 42}}},
        // The range holds its start and not its end; its last millisecond is in the last bucket.
        BucketCase{"Edges",
                   {{-0.001, 1}, {0, 2}, {9.999, 3}, {10, 4}},
                   0,
                   10,
                   3,
                   {{0, 1, 2, 2}, {2, 1, 3, 3}}},
        // More buckets than milliseconds: each sample in a bucket of its own, none past the end.
        BucketCase{"FinerThanMilliseconds",
                   {{0, 1}, {0.001, 2}, {0.002, 3}},
                   0,
                   0.003,
                   1000,
                   {{0, 1, 1, 1}, {333, 1, 2, 2}, {666, 1, 3, 3}}}),
    [](const auto& each) { return std::string(each.param.name); });

TEST(SampleReaderTest, AShiftAtTwoSamplesASecondComesBackAsTheBucketsAskedFor) {
  constexpr double SHIFT = 8 * 3600;
  SampleJournal journal;
  std::vector<SpeedAt> samples = Steady(0, SHIFT, 0.5, 300);
  ASSERT_EQ(samples.size(), 57600u);
  samples[40000].speed = 1500;
  journal.AddSpeeds(samples);
  JournalReader reader;
  ASSERT_TRUE(reader.Open(journal.Path()).IsOk());
  SampleTrace trace;
  ASSERT_TRUE(reader.Samples(AtSecond(0), AtSecond(SHIFT), 1000, trace).IsOk());
  ASSERT_EQ(trace.filled.size(), 1000u);
  std::int64_t total = 0;
  int spikes = 0;
  for (std::size_t i = 0; i < trace.filled.size(); ++i) {
    EXPECT_EQ(trace.filled[i].index, static_cast<int>(i));
    total += trace.filled[i].samples;
    if (trace.filled[i][SampleSeries::SpindleSpeed]->greatest == 1500) ++spikes;
  }
  EXPECT_EQ(total, 57600);
  EXPECT_EQ(spikes, 1);
}

TEST(SampleReaderTest, ACoilsTraceIsItsOwnSamplesFromRunCoilToItsEnd) {
  SampleJournal journal;
  journal.AddCoil(1, 10, 50);
  journal.AddCoil(2, 60, std::nullopt);  // still running
  // Another coil's samples and the station's between coils are not part of it.
  journal.AddSpeeds({{5, 1}, {55, 1}}, "NULL");
  journal.AddSpeeds({{12, 100}, {30, 200}, {49, 300}}, "1");
  journal.AddSpeeds({{61, 400}, {70, 500}}, "2");
  JournalReader reader;
  ASSERT_TRUE(reader.Open(journal.Path()).IsOk());

  SampleTrace ended;
  ASSERT_TRUE(reader.CoilSamples(1, 4, ended).IsOk());
  EXPECT_EQ(ended.from, AtSecond(10));
  EXPECT_EQ(ended.to, AtSecond(50.001));
  ASSERT_EQ(ended.filled.size(), 3u);
  EXPECT_EQ(ended.filled[0].index, 0);
  EXPECT_EQ(ended.filled[1].index, 1);
  EXPECT_EQ(ended.filled[2].index, 3);
  EXPECT_EQ(ended.filled[2][SampleSeries::SpindleSpeed]->greatest, 300);

  // A running coil's trace ends at its last sample.
  SampleTrace running;
  ASSERT_TRUE(reader.CoilSamples(2, 2, running).IsOk());
  EXPECT_EQ(running.from, AtSecond(60));
  EXPECT_EQ(running.to, AtSecond(70.001));
  ASSERT_EQ(running.filled.size(), 2u);
  EXPECT_EQ(running.filled[1].index, 1);
  EXPECT_EQ(running.filled[1].first, AtSecond(70));
}

TEST(SampleReaderTest, SaysWhyItReadsNothing) {
  SampleJournal journal;
  journal.AddCoil(1, 10, 50);
  JournalReader reader;
  ASSERT_TRUE(reader.Open(journal.Path()).IsOk());
  SampleTrace trace;

  Status status = reader.CoilSamples(7, 100, trace);
  ASSERT_FALSE(status.IsOk());
  EXPECT_NE(status.Reason().find("no coil 7"), std::string::npos) << status.Reason();

  status = reader.Samples(AtSecond(10), AtSecond(10), 100, trace);
  ASSERT_FALSE(status.IsOk());
  EXPECT_NE(status.Reason().find("ends before it starts"), std::string::npos) << status.Reason();

  for (int buckets : {0, -1}) {
    status = reader.Samples(AtSecond(0), AtSecond(10), buckets, trace);
    ASSERT_FALSE(status.IsOk());
    EXPECT_NE(status.Reason().find("at least one bucket"), std::string::npos) << status.Reason();
    EXPECT_FALSE(reader.CoilSamples(1, buckets, trace).IsOk());
  }

  // A coil without samples has a trace with nothing in it.
  ASSERT_TRUE(reader.CoilSamples(1, 100, trace).IsOk());
  EXPECT_TRUE(trace.filled.empty());
  EXPECT_EQ(trace.from, AtSecond(10));
}

}  // namespace
}  // namespace windrel::journal
