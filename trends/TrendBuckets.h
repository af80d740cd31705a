// Which of a trace's buckets belong together: the bucket that holds a time, the one a tap
// between two polls meant, and whether two buckets are neighbours on a chart (joined) or have a
// gap between them.
#pragma once

#include <chrono>

#include "JournalSamples.h"

namespace windrel::trends {

using journal::Time;

// Samples at most this far apart are neighbours: the drive is polled every 500 ms and now and
// then a poll is dropped. Farther apart the station was closed or not polling: a gap. A short
// span has more columns than polls, so neighbours may lie several empty buckets apart.
inline constexpr std::chrono::milliseconds NEIGHBOURING_SAMPLES{1500};

// The bucket of `trace` that holds `time`; null when none of its samples fell into that bucket
// or the time lies outside the trace.
const journal::SampleBucket* BucketAt(const journal::SampleTrace& trace, Time time);

// The bucket that holds `time`, or else the one whose samples lie nearest to it, within half of
// NEIGHBOURING_SAMPLES; null when there is none that near.
const journal::SampleBucket* NearestBucket(const journal::SampleTrace& trace, Time time);

// Whether `after`, the next filled bucket after `before`, is drawn joined to it.
bool Neighbours(const journal::SampleBucket& before, const journal::SampleBucket& after);

}  // namespace windrel::trends
