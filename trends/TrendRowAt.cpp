/*
 * Rounds the greatest row of the bucket NearestBucket gives to a whole row; none when there is no
 * bucket, no row read, or a negative row.
 */
#include "TrendRowAt.h"

#include <cmath>

#include "TrendBuckets.h"

namespace windrel::trends {

std::optional<std::int32_t> RowAt(const journal::SampleTrace& trace, journal::Time time) {
  const journal::SampleBucket* bucket = NearestBucket(trace, time);
  if (!bucket) return std::nullopt;
  const auto& row = (*bucket)[journal::SampleSeries::CurrentRow];
  if (!row || row->greatest < 0.0) return std::nullopt;
  return static_cast<std::int32_t>(std::lround(row->greatest));
}

}  // namespace windrel::trends
