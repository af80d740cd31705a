// A journal of a half hour at the machine for the Trends view's tests, written by the station's
// writer: a sample every 500 ms throughout, the machine idle for 10 minutes, coil 1 (Solenoid,
// 4 rows) for 4 minutes, idle for 2, coil 2 (Choke, 3 rows) for 2, and idle to the end. The
// recipes' rows are kept to compare the view's table with.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "CoilRecipe.h"
#include "JournalEntry.h"
#include "Status.h"
#include "TrendJournal.h"

namespace windrel::testing {

struct ShiftCoil {
  std::string recipe;
  std::vector<RecipeRow> rows;
  rig::PostedCoil posted;
};

struct TrendShift {
  // 2026-12-13T08:00:00Z, the first sample.
  journal::Time start = journal::Time(std::chrono::milliseconds(1797148800000));
  journal::Time end;  // after the last sample: the station's clock "now"
  ShiftCoil first;
  ShiftCoil second;

  // Writes the half hour into the journal at `path` (made when it is not there).
  Status Write(const std::string& path);

  // The samples taken in [from, to): one every 500 ms from `start` to `end`.
  std::int64_t SamplesIn(journal::Time from, journal::Time to) const;
};

}  // namespace windrel::testing
