/*
 * Finds a time's bucket with integer millisecond arithmetic and a binary search of the filled
 * buckets by index, and reads the drive's row from that bucket.
 */
#include "TrendLookup.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace windrel::trends {

namespace {

std::int64_t Milliseconds(journal::Time time) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
}

}  // namespace

const journal::SampleBucket* BucketAt(const journal::SampleTrace& trace, journal::Time time) {
  const std::int64_t from = Milliseconds(trace.from);
  const std::int64_t to = Milliseconds(trace.to);
  const std::int64_t at = Milliseconds(time);
  if (trace.buckets < 1 || to <= from || at < from || at >= to) return nullptr;
  // The journal's own cut, in whole numbers, so that a time falls where its sample was put.
  const auto index = static_cast<int>((at - from) * trace.buckets / (to - from));
  const auto found = std::lower_bound(
      trace.filled.begin(), trace.filled.end(), index,
      [](const journal::SampleBucket& bucket, int wanted) { return bucket.index < wanted; });
  return found != trace.filled.end() && found->index == index ? &*found : nullptr;
}

std::optional<std::int32_t> RowAt(const journal::SampleTrace& trace, journal::Time time) {
  const journal::SampleBucket* bucket = BucketAt(trace, time);
  if (!bucket) return std::nullopt;
  const auto& row = (*bucket)[journal::SampleSeries::CurrentRow];
  // The bucket's greatest value is rounded to the nearest whole row; a negative greatest means no
  // row ran.
  if (!row || row->greatest < 0.0) return std::nullopt;
  return static_cast<std::int32_t>(std::lround(row->greatest));
}

}  // namespace windrel::trends
