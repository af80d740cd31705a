// What a station that died left in the journal, found at the next start.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <vector>

#include "Status.h"

namespace windrel::journal {

// Marks every coil still running interrupted, ended at the newest time journaled for it: its
// last sign of life (a sample of its live values, an event, a mark), else its start. `numbers`
// lists them. Run inside a transaction.
Status InterruptLeftRunning(sqlite3* db, std::vector<std::int64_t>& numbers);

// Whether the newest of the station's "started" and "closed" events is a close; also true on a
// journal that holds neither.
Status ClosedLastTime(sqlite3* db, bool& closed);

}  // namespace windrel::journal
