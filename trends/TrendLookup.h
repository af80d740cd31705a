// What a trace holds at a time on the chart: the bucket of that pixel column, and the recipe
// row the drive was on there, for the view that selects that row beside the chart.
#pragma once

#include <cstdint>
#include <optional>

#include "JournalSamples.h"

namespace windrel::trends {

// The bucket holding `time`, cut as the journal cuts the trace's range; none where that column
// has no samples or `time` lies outside the range.
const journal::SampleBucket* BucketAt(const journal::SampleTrace& trace, journal::Time time);

// The row the drive was on at `time`: the latest of the column, as rows only go forward while a
// coil runs. None in a gap, where the row was not read, or while no row ran (the drive's -1).
std::optional<std::int32_t> RowAt(const journal::SampleTrace& trace, journal::Time time);

}  // namespace windrel::trends
