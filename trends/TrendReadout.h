// What the operator reads for a tapped time of a trend: the clock time and, from the bucket
// that holds it, each lane's value and the row, a range where the value moved within the
// bucket, "no reading" where it was not read.
#pragma once

#include <string>
#include <vector>

#include "JournalSamples.h"

namespace windrel::trends {

using journal::Time;

// The parts of the readout at `time` (from the bucket NearestBucket gives), in the order shown:
// "14:02:31", "Spindle speed 1200.0 rpm", "Traverse position 1.190-1.250 in", "Layer 3", "Row no
// reading".
std::vector<std::string> ReadoutParts(const journal::SampleTrace& trace, Time time);

// What the readout calls `series` ("Spindle speed", "Traverse position", "Layer", "Row").
std::string SeriesName(journal::SampleSeries series);

// `range` of `series` as the readout writes it, with its unit: "1200.0 rpm", "3", and where
// least and greatest differ, both with `between` them ("1190.0-1210.0 rpm"; " to " where a
// value is below zero, so that "-" never reads as a minus).
std::string ValueText(journal::SampleSeries series, const journal::SampleRange& range,
                      const char* between = "-");

// The parts on one line, two spaces apart.
std::string ReadoutText(const journal::SampleTrace& trace, Time time);

}  // namespace windrel::trends
