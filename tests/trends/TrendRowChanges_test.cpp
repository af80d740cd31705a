// Where a trace's row changes: between buckets, within one, across a gap; never at the first
// row read.
#include <gtest/gtest.h>

#include "CaseName.h"
#include "TraceBuilder.h"
#include "TrendRowChanges.h"
#include "TrendTimes.h"

namespace windrel::trends {
namespace {

using test::At;
using test::SampleRange;
using test::SampleSeries;
using test::TraceBuilder;
using namespace std::chrono_literals;

// A bucket's rows: none (a failed read), one, or least and greatest.
struct Rows {
  int index;
  std::optional<SampleRange> rows;
};

struct RowCase {
  const char* name;
  std::vector<Rows> buckets;
  std::vector<RowChange> expected;
};

class RowChangesTest : public testing::TestWithParam<RowCase> {};

TEST_P(RowChangesTest, MarksWhereTheRowChanges) {
  TraceBuilder builder(At(14), 20, 1s);
  for (const Rows& bucket : GetParam().buckets) {
    builder.Bucket(bucket.index, 1200.0, 1.0, 1.0, 0.0).With(SampleSeries::CurrentRow, bucket.rows);
  }
  EXPECT_EQ(RowChanges(builder.Build()), GetParam().expected);
}

SampleRange Row(double row) {
  return {row, row};
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RowChangesTest,
    testing::Values(
        RowCase{"OneRowThroughout", {{0, Row(3)}, {1, Row(3)}, {2, Row(3)}}, {}},
        RowCase{"BetweenBuckets", {{0, Row(3)}, {1, Row(3)}, {2, Row(4)}, {3, Row(4)}}, {{2, 4}}},
        RowCase{"WithinABucket", {{0, Row(3)}, {1, SampleRange{3, 4}}, {2, Row(4)}}, {{1, 4}}},
        // A new coil: the row drops back, within a bucket and between two.
        RowCase{"DownWithinABucket", {{0, Row(9)}, {1, SampleRange{1, 9}}, {2, Row(1)}}, {{1, 1}}},
        RowCase{"DownBetweenBuckets", {{0, Row(9)}, {1, Row(1)}}, {{1, 1}}},
        // Across a failed read and across buckets without samples, against the row before.
        RowCase{"AcrossAGap",
                {{0, Row(3)}, {1, std::nullopt}, {6, Row(4)}, {7, std::nullopt}, {9, Row(4)}},
                {{6, 4}}},
        // The first row read is where the trace starts, not a change; a range there is.
        RowCase{"FirstRowIsNoChange", {{4, Row(7)}, {5, Row(7)}}, {}},
        RowCase{"FirstBucketWithARange", {{0, SampleRange{2, 3}}, {1, Row(3)}}, {{0, 3}}},
        RowCase{"EveryBucket", {{0, Row(1)}, {1, Row(2)}, {2, Row(3)}}, {{1, 2}, {2, 3}}}),
    test::CaseName<RowCase>);

}  // namespace
}  // namespace windrel::trends
