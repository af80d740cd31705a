// Which bucket of a trace a time on the chart falls into, and the recipe row the drive was on
// there: the journal's own cut of the range (so a sample's time finds the bucket it was put
// in), gaps, times outside the range, and columns where the row changed or did not run.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <vector>

#include "TrendLookup.h"

namespace windrel::trends {
namespace {

using namespace std::chrono_literals;
using journal::SampleBucket;
using journal::SampleRange;
using journal::SampleSeries;
using journal::Time;

const Time START = Time(std::chrono::milliseconds(1772352000000));

SampleBucket Bucket(int index, std::optional<SampleRange> row) {
  SampleBucket bucket;
  bucket.index = index;
  bucket.samples = 1;
  bucket.values[static_cast<std::size_t>(SampleSeries::CurrentRow)] = row;
  return bucket;
}

// 10 s cut into 3 buckets: [0, 3.333), [3.333, 6.666), [6.666, 10) seconds. Bucket 1 has no
// samples; bucket 2 read no row.
journal::SampleTrace Trace() {
  journal::SampleTrace trace;
  trace.from = START;
  trace.to = START + 10s;
  trace.buckets = 3;
  trace.filled = {Bucket(0, SampleRange{2, 3}), Bucket(2, std::nullopt)};
  return trace;
}

TEST(TrendLookup, FindsTheBucketOfATimeAsTheJournalCutsTheRange) {
  struct Case {
    std::chrono::milliseconds at;
    int bucket;  // -1: none
  };
  const std::vector<Case> cases = {
      {0ms, 0},     {3333ms, 0}, {3334ms, -1},  // the journal puts 3333 ms in bucket 0
      {6666ms, -1}, {6667ms, 2}, {9999ms, 2},  {10000ms, -1},  // the range ends before its `to`
      {-1ms, -1},
  };
  const journal::SampleTrace trace = Trace();
  for (const Case& expected : cases) {
    SCOPED_TRACE(expected.at.count());
    const SampleBucket* bucket = BucketAt(trace, START + expected.at);
    if (expected.bucket < 0) {
      EXPECT_EQ(bucket, nullptr);
    } else {
      ASSERT_NE(bucket, nullptr);
      EXPECT_EQ(bucket->index, expected.bucket);
    }
  }
}

TEST(TrendLookup, TheRowOfAColumnIsItsLatestAndNoneWhereNoRowRan) {
  // 10 s in four buckets of 2.5 s: a row change, a gap, a row not read, no row running.
  journal::SampleTrace trace;
  trace.from = START;
  trace.to = START + 10s;
  trace.buckets = 4;
  trace.filled = {Bucket(0, SampleRange{2, 3}), Bucket(2, std::nullopt),
                  Bucket(3, SampleRange{-1, -1})};
  struct Case {
    std::chrono::milliseconds at;
    std::optional<std::int32_t> row;
  };
  const std::vector<Case> cases = {
      {1s, 3},              // the row went from 2 to 3 in this column
      {3s, std::nullopt},   // a gap
      {6s, std::nullopt},   // the row was not read
      {8s, std::nullopt},   // the drive's -1: no row running
      {11s, std::nullopt},  // after the range
  };
  for (const Case& expected : cases) {
    SCOPED_TRACE(expected.at.count());
    EXPECT_EQ(RowAt(trace, START + expected.at), expected.row);
  }
}

TEST(TrendLookup, AnEmptyOrBrokenTraceHasNoBuckets) {
  journal::SampleTrace none;
  EXPECT_EQ(BucketAt(none, START), nullptr);
  journal::SampleTrace backwards = Trace();
  backwards.to = backwards.from;
  EXPECT_EQ(BucketAt(backwards, START), nullptr);
  journal::SampleTrace noBuckets = Trace();
  noBuckets.buckets = 0;
  EXPECT_EQ(BucketAt(noBuckets, START), nullptr);
}

}  // namespace
}  // namespace windrel::trends
