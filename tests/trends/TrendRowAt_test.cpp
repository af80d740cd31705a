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

// A bucket of 250 ms columns from START, its samples taken from `first` to `last` ms.
SampleBucket Bucket(int firstMs, int lastMs, std::optional<SampleRange> row) {
  SampleBucket bucket;
  bucket.index = firstMs / 250;
  bucket.first = START + std::chrono::milliseconds(firstMs);
  bucket.last = START + std::chrono::milliseconds(lastMs);
  bucket.samples = 1;
  bucket.values[static_cast<std::size_t>(SampleSeries::CurrentRow)] = row;
  return bucket;
}

TEST(TrendRowAt, TheRowOfThePollTappedOrNearestAndNoneWhereNoRowRan) {
  // 10 s in columns of 250 ms, shorter than the polls: a row change, a poll, a gap of the
  // station's, a row not read, no row running.
  journal::SampleTrace trace;
  trace.from = START;
  trace.to = START + 10s;
  trace.buckets = 40;
  trace.filled = {Bucket(0, 200, SampleRange{2, 3}), Bucket(500, 500, SampleRange{4, 4}),
                  Bucket(5000, 5000, std::nullopt), Bucket(5500, 5500, SampleRange{-1, -1})};
  struct Case {
    std::chrono::milliseconds at;
    std::optional<std::int32_t> row;
  };
  const std::vector<Case> cases = {
      {100ms, 3},              // the row went from 2 to 3 in this column
      {300ms, 3},              // an empty column nearer the poll before it
      {400ms, 4},              // an empty column nearer the poll after it
      {2500ms, std::nullopt},  // a gap: no poll near
      {5000ms, std::nullopt},  // the row was not read
      {5500ms, std::nullopt},  // the drive's -1: no row running
      {11s, std::nullopt},     // after the range
  };
  for (const Case& expected : cases) {
    SCOPED_TRACE(expected.at.count());
    EXPECT_EQ(RowAt(trace, START + expected.at), expected.row);
  }
}

}  // namespace
}  // namespace windrel::trends
