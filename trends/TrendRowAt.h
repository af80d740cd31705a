// The recipe row the drive was on at a time on the chart, for the view that selects that row
// beside the chart when the operator taps the time.
#pragma once

#include <cstdint>
#include <optional>

#include "JournalSamples.h"

namespace windrel::trends {

// The row of the bucket holding `time`, or of the poll nearest to it when a short span leaves
// empty columns between polls: the latest of the column, as rows only go forward while a coil
// runs. None in a gap, where the row was not read, or while no row ran (the drive's -1).
std::optional<std::int32_t> RowAt(const journal::SampleTrace& trace, journal::Time time);

}  // namespace windrel::trends
