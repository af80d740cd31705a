#include "TrendRowChanges.h"

#include <cmath>
#include <optional>

namespace windrel::trends {

std::vector<RowChange> RowChanges(const journal::SampleTrace& trace) {
  std::vector<RowChange> changes;
  std::optional<std::int32_t> before;
  for (const journal::SampleBucket& bucket : trace.filled) {
    const auto& rows = bucket[journal::SampleSeries::CurrentRow];
    if (!rows) continue;
    const auto least = static_cast<std::int32_t>(std::lround(rows->least));
    const auto greatest = static_cast<std::int32_t>(std::lround(rows->greatest));
    std::int32_t now = least;
    if (least != greatest) {
      // Which way it went within the bucket is not kept; the end that differs from the row
      // before is the new one (a new coil starts again at a lower row).
      now = before == greatest ? least : greatest;
      changes.push_back({bucket.index, now});
    } else if (before && *before != now) {
      changes.push_back({bucket.index, now});
    }
    before = now;
  }
  return changes;
}

}  // namespace windrel::trends
