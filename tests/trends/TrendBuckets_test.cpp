// How many buckets a span is read into: a pixel column each for a long span, a bucket no
// narrower than two polls for a short one, and at least one.
#include <gtest/gtest.h>

#include <chrono>

#include "TrendBuckets.h"

namespace windrel::trends {
namespace {

using namespace std::chrono_literals;

TEST(TrendBuckets, AColumnEachUnlessThatIsNarrowerThanTwoPolls) {
  const journal::Time start = journal::Time(std::chrono::milliseconds(1772352000000));
  struct Case {
    std::chrono::milliseconds length;
    int columns;
    int buckets;
  };
  const Case cases[] = {
      {8h, 900, 900},   {5min, 900, 300}, {5min, 300, 300}, {1min, 900, 60},   {10s, 900, 10},
      {1500ms, 900, 1}, {500ms, 900, 1},  {8h, 0, 1},       {15min, 900, 900},
  };
  for (const Case& expected : cases) {
    SCOPED_TRACE(std::to_string(expected.length.count()) + " ms over " +
                 std::to_string(expected.columns));
    EXPECT_EQ(BucketsFor({start, start + expected.length}, expected.columns), expected.buckets);
  }
}

}  // namespace
}  // namespace windrel::trends
