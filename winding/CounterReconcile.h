// One truth for the coil counters. A coil wound to its end is recorded twice, in two files
// committed apart: the counters in the settings store and the coil's record in the production
// journal. A power cut between the two commits leaves them disagreeing. The journal is the
// source: a coil has been counted when the journal holds it completed. At start-up the coils the
// journal holds completed after the counters' anchor are counted again, and the difference from
// what the counters counted since goes into both counters; then the anchor moves to the
// journal's newest coil.
#pragma once

#include <cstdint>
#include <string>

#include "ProductionHistory.h"
#include "Status.h"

namespace windrel {

// What the journal holds, seen from the counters' anchor.
struct JournalCoils {
  bool anchorHeld = false;          // the anchor's coil is in the journal, with the anchor's start
  std::int64_t completedAfter = 0;  // completed coils numbered after the anchor's
  CountAnchor newest;               // the journal's newest coil (coil 0: none)
};

// Reads the journal at `path` for `anchor`; fails when there is none or it cannot be read.
Status ReadJournalCoils(const std::string& path, const CountAnchor& anchor, JournalCoils& out);

// Brings `history` in step with `journal` and moves the anchor to the journal's newest coil.
// Returns what the operator and the maintainer are told: empty when nothing changed that they
// need to know.
std::string ReconcileCounters(History& history, const JournalCoils& journal);

// What the start-up comparison has to say: `note` for the debug log and the journal when the
// counters moved or could not be compared, `trouble` when the journal or the store failed.
struct CountersInStep {
  std::string note;
  std::string trouble;
};

// The start-up comparison: reads the journal at `journalPath`, brings `history` in step and saves
// it. Before the journal's first file exists the anchor is its beginning.
CountersInStep BringCountersInStep(History& history, RegistryStore& store,
                                   const std::string& journalPath);

}  // namespace windrel
