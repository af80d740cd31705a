// The recipe row the drive was on at a time on the chart: a column where the row changed, gaps,
// a row not read, no row running, and a time outside the trace.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <vector>

#include "TrendRowAt.h"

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

TEST(TrendRowAt, TheRowOfAColumnIsItsLatestAndNoneWhereNoRowRan) {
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

}  // namespace
}  // namespace windrel::trends
