// The shown trace as CSV for the Trends view's export: a line per bucket that holds samples,
// with its first and last sample's time, its number of samples and the least and greatest of
// every value; an empty cell where a value was not read.
#pragma once

#include <string>
#include <vector>

#include "JournalSamples.h"

namespace windrel::trends {

// time_first, time_last, samples, then <series>_min and <series>_max for each series in the
// order of journal::SampleSeries.
const std::vector<std::string>& TrendCsvColumns();

// The header line and a line per filled bucket, as the journal's other CSV exports write them
// (RFC 4180 fields, UTF-8, lines ending in LF); times in ISO 8601 with the local offset.
std::string TrendCsv(const journal::SampleTrace& trace);

}  // namespace windrel::trends
