#include "TrendBuckets.h"

#include <algorithm>

namespace windrel::trends {

int BucketsFor(const TrendSpan& span, int columns) {
  const auto widest = span.Length() / MIN_BUCKET;
  return static_cast<int>(std::clamp<std::int64_t>(widest, 1, std::max(columns, 1)));
}

}  // namespace windrel::trends
