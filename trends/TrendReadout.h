// What the operator reads for a tapped time of a trend: the clock time and, from the bucket
// that holds it, each lane's value and the row, a range where the value moved within the
// bucket, "no reading" where it was not read.
#pragma once

#include <string>
#include <vector>

#include "JournalSamples.h"

namespace windrel::trends {

using journal::Time;

// The bucket of `trace` that holds `time`; null when none of its samples fell into that bucket
// or the time lies outside the trace.
const journal::SampleBucket* BucketAt(const journal::SampleTrace& trace, Time time);

// The parts of the readout at `time`, in the order shown: "14:02:31", "Spindle speed 1200.0
// rpm", "Traverse position 1.190-1.250 in", "Layer 3", "Row no reading".
std::vector<std::string> ReadoutParts(const journal::SampleTrace& trace, Time time);

// The parts on one line, two spaces apart.
std::string ReadoutText(const journal::SampleTrace& trace, Time time);

}  // namespace windrel::trends
