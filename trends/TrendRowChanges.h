// Where a trace's recipe row changes: between two buckets that read different rows, or within
// a bucket whose least and greatest row differ. A chart marks each across its lanes.
#pragma once

#include <cstdint>
#include <vector>

#include "JournalSamples.h"

namespace windrel::trends {

struct RowChange {
  int bucket = 0;        // the index of the bucket where the new row first shows
  std::int32_t row = 0;  // the new row
  bool operator==(const RowChange&) const = default;
};

// The changes in time order. The first row read is not a change: nothing shows what came
// before it. A stretch without a row read (a gap) is bridged: the row after it is compared
// with the last one before it.
std::vector<RowChange> RowChanges(const journal::SampleTrace& trace);

}  // namespace windrel::trends
