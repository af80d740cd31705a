// Pruning the journal after the setting JournalDays: coils that ended before the cutoff with
// their marks, events before it, and kept recipes no coil refers to any more. A batch at a time,
// so that the writer goes back to the entries waiting between batches.
#pragma once

#include <sqlite3.h>

#include <cstdint>

#include "Status.h"

namespace windrel::journal {

inline constexpr int PRUNE_BATCH_ROWS = 1000;

// Deletes up to `batchRows` rows of each kind (inside the caller's transaction); `more` when a
// kind had that many, so another batch may find more. A running coil is never pruned.
Status PruneBatch(sqlite3* db, std::int64_t cutoffMillis, int batchRows, bool& more);

// Deletes up to `batchRows` samples taken before the cutoff, oldest first (inside the caller's
// transaction); `more` when it deleted that many. Samples keep to TrendDays, not JournalDays.
Status PruneSampleBatch(sqlite3* db, std::int64_t cutoffMillis, int batchRows, bool& more);

}  // namespace windrel::journal
