// How many buckets to read a span into. One a pixel column, so that a long span draws as few
// points as a short one; but never narrower than MIN_BUCKET, so that each bucket of a short
// span holds a poll or two: a bucket narrower than the polls would stand empty between them and
// draw as a gap where no read failed.
#pragma once

#include <chrono>

#include "TrendSpan.h"

namespace windrel::trends {

// Two of the station's polls.
inline constexpr std::chrono::milliseconds MIN_BUCKET{1000};

// At least one bucket, at most `columns`.
int BucketsFor(const TrendSpan& span, int columns);

}  // namespace windrel::trends
