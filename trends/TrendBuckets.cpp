/*
 * Maps a chart time to a trace bucket by cutting from..to into equal whole-millisecond parts, then
 * binary-searches that index among the filled buckets, which must be sorted by index.
 * NearestBucket falls back on the filled buckets either side when the exact one is empty, and
 * Neighbours decides whether two filled buckets are drawn joined.
 */
#include "TrendBuckets.h"

#include <algorithm>

namespace windrel::trends {

namespace {

using std::chrono::milliseconds;

// The first filled bucket whose index is `index` or later.
auto FirstFrom(const journal::SampleTrace& trace, int index) {
  return std::lower_bound(
      trace.filled.begin(), trace.filled.end(), index,
      [](const journal::SampleBucket& bucket, int wanted) { return bucket.index < wanted; });
}

}  // namespace

const journal::SampleBucket* BucketAt(const journal::SampleTrace& trace, Time time) {
  if (trace.buckets < 1 || !(trace.from < trace.to) || time < trace.from || time >= trace.to) {
    return nullptr;
  }
  // Whole milliseconds as the journal cuts its buckets, so both agree on a boundary.
  const auto length = std::chrono::duration_cast<milliseconds>(trace.to - trace.from).count();
  const auto offset = std::chrono::duration_cast<milliseconds>(time - trace.from).count();
  // A span under one millisecond truncates to zero and would divide by zero below.
  if (length <= 0) return nullptr;
  // Example: a 10000 ms trace in 1000 buckets puts an offset of 2504 ms into bucket 250. The clamp
  // catches a time less than a millisecond before `to`, whose truncated offset can equal the
  // length.
  const int index =
      static_cast<int>(std::min<std::int64_t>(offset * trace.buckets / length, trace.buckets - 1));
  const auto found = FirstFrom(trace, index);
  return found != trace.filled.end() && found->index == index ? &*found : nullptr;
}

const journal::SampleBucket* NearestBucket(const journal::SampleTrace& trace, Time time) {
  if (const journal::SampleBucket* holding = BucketAt(trace, time)) return holding;
  if (trace.filled.empty()) return nullptr;
  // The filled buckets either side of the time.
  const auto after =
      std::find_if(trace.filled.begin(), trace.filled.end(),
                   [&](const journal::SampleBucket& bucket) { return bucket.first > time; });
  const journal::SampleBucket* nearest = nullptr;
  auto distance = NEIGHBOURING_SAMPLES / 2;
  if (after != trace.filled.end() && after->first - time <= distance) {
    nearest = &*after;
    distance = std::chrono::duration_cast<milliseconds>(after->first - time);
  }
  if (after != trace.filled.begin()) {
    const journal::SampleBucket& before = *std::prev(after);
    // On a tie the earlier bucket wins, and a time inside its range gives a negative distance.
    // With before ending 400 ms earlier and after starting 500 ms later, before is taken.
    if (time - before.last <= distance) nearest = &before;
  }
  return nearest;
}

bool Neighbours(const journal::SampleBucket& before, const journal::SampleBucket& after) {
  return after.index == before.index + 1 || after.first - before.last <= NEIGHBOURING_SAMPLES;
}

}  // namespace windrel::trends
