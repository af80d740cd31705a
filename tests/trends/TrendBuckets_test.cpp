// Which bucket a time falls into, which one a tap between polls meant, and which buckets a
// chart joins: neighbours in index or in time, never across a stretch without samples.
#include <gtest/gtest.h>

#include "TraceBuilder.h"
#include "TrendBuckets.h"
#include "TrendTimes.h"

namespace windrel::trends {
namespace {

using test::At;
using test::TraceBuilder;
using namespace std::chrono_literals;

// Ten buckets of a second from 14:00:00, samples at the start of buckets 2, 3, 5 and 9; bucket 5
// holds a second sample 400 ms in, bucket 9 one 800 ms in.
journal::SampleTrace Trace() {
  TraceBuilder builder(At(14), 10, 1s);
  builder.Bucket(2, 1.0, 1.0, 1.0, 1.0)
      .Bucket(3, 1.0, 1.0, 1.0, 1.0)
      .Bucket(5, 1.0, 1.0, 1.0, 1.0)
      .Bucket(9, 1.0, 1.0, 1.0, 1.0);
  journal::SampleTrace trace = builder.Build();
  trace.filled[2].last += 400ms;
  trace.filled[3].last += 800ms;
  return trace;
}

struct TimeCase {
  journal::Time time;
  int holding;  // the index BucketAt gives; -1: none
  int nearest;  // the index NearestBucket gives; -1: none
};

TEST(TrendBucketsTest, FindTheBucketOfATime) {
  const journal::SampleTrace trace = Trace();
  const TimeCase cases[] = {
      {At(14, 0, 2), 2, 2},
      {At(14, 0, 2) + 999ms, 2, 2},
      {At(14, 0, 3), 3, 3},
      // Bucket 4 holds no sample: 14:00:03 and 14:00:05 are the samples either side.
      {At(14, 0, 4) + 300ms, -1, 5},  // 700 ms before 14:00:05
      {At(14, 0, 4), -1, -1},         // a second from both: too far
      {At(14, 0, 6) + 100ms, -1, 5},  // 700 ms after bucket 5's last sample, 14:00:05.4
      {At(14, 0, 7), -1, -1},         // farther than half a gap from any sample
      {At(14, 0, 9) + 999ms, 9, 9},   // the last millisecond of the range
      {At(14, 0, 10), -1, 9},         // the end is outside, the last sample 200 ms before
      {At(13, 59, 59), -1, -1},
  };
  for (const TimeCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "expected " << c.holding << ", nearest " << c.nearest);
    const journal::SampleBucket* holding = BucketAt(trace, c.time);
    const journal::SampleBucket* nearest = NearestBucket(trace, c.time);
    EXPECT_EQ(holding ? holding->index : -1, c.holding);
    EXPECT_EQ(nearest ? nearest->index : -1, c.nearest);
  }
}

TEST(TrendBucketsTest, AnEmptyOrBackwardTraceHoldsNothing) {
  EXPECT_EQ(NearestBucket(journal::SampleTrace{}, At(14)), nullptr);
  journal::SampleTrace backwards = Trace();
  std::swap(backwards.from, backwards.to);
  EXPECT_EQ(BucketAt(backwards, At(14, 0, 5)), nullptr);
}

TEST(TrendBucketsTest, NeighboursAreNextInIndexOrCloseInTime) {
  const auto bucket = [](int index, journal::Time first, journal::Time last) {
    journal::SampleBucket made;
    made.index = index;
    made.first = first;
    made.last = last;
    return made;
  };
  const struct {
    const char* what;
    journal::SampleBucket before;
    journal::SampleBucket after;
    bool neighbours;
  } cases[] = {
      // Buckets of ten minutes: the next bucket is a neighbour, however far its samples.
      {"next bucket", bucket(3, At(14), At(14, 9)), bucket(4, At(14, 19), At(14, 19)), true},
      // Buckets of 100 ms: a poll every five of them, a poll dropped, then two dropped.
      {"next poll", bucket(10, At(14), At(14)), bucket(15, At(14) + 500ms, At(14) + 500ms), true},
      {"a poll dropped", bucket(10, At(14), At(14)), bucket(20, At(14) + 1s, At(14) + 1s), true},
      {"two dropped", bucket(10, At(14), At(14)), bucket(25, At(14) + 1500ms, At(14) + 1500ms),
       true},
      {"the station closed", bucket(10, At(14), At(14)), bucket(40, At(14) + 3s, At(14) + 3s),
       false},
  };
  for (const auto& c : cases) EXPECT_EQ(Neighbours(c.before, c.after), c.neighbours) << c.what;
}

}  // namespace
}  // namespace windrel::trends
