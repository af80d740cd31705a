// The trends as the journal gives them back: a time range cut into buckets (a bucket for each
// pixel column of a chart), each with the least and greatest of every value taken in it, so
// that a chart of eight hours draws as few points as one of eight minutes and still shows
// every spike.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "JournalEntry.h"

namespace windrel::journal {

// The values of a sample, in the order of its fields.
enum class SampleSeries {
  SpindleSpeed,
  SpindlePosition,
  Layer,
  TraversePosition,
  TraverseSpeed,
  CurrentRow,
};
inline constexpr std::size_t SAMPLE_SERIES_COUNT = 6;

// The column of journal.db's samples table that keeps `series`.
const char* SampleColumn(SampleSeries series);

struct SampleRange {
  double least = 0.0;
  double greatest = 0.0;
};

struct SampleBucket {
  int index = 0;  // 0 .. buckets - 1, from the range's start
  Time first;     // the first sample taken in it
  Time last;      // the last
  std::int64_t samples = 0;
  // None where every read of that value in the bucket failed: a gap, drawn as one.
  std::array<std::optional<SampleRange>, SAMPLE_SERIES_COUNT> values;

  const std::optional<SampleRange>& operator[](SampleSeries series) const {
    return values[static_cast<std::size_t>(series)];
  }
};

struct SampleTrace {
  Time from;  // the range read: from <= time < to
  Time to;
  int buckets = 0;  // the range is cut into this many equal buckets
  // Only the buckets that hold a sample, in time order: a stretch without samples (the
  // station closed, polling off) is a gap.
  std::vector<SampleBucket> filled;
};

}  // namespace windrel::journal
