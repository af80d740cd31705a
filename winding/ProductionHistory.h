// The three production figures that survive restarts: coils since the last Reset, coils in all,
// and when the last coil was started. They live in the registry key COUNTERS_KEY.
//
// Every change is saved at once (not only at a confirmed close), so a crash, a power cut or a
// run ended by the debug log loses no coil. The functions are not synchronised: the window calls
// them on one thread at a time (the window's thread, or the history saver's).
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

#include "CountAnchor.h"
#include "Status.h"

namespace windrel {

class RegistryStore;

struct History {
  // 0, 0 and today's local midnight, as the operator window starts.
  History();

  std::int32_t CoilCount = 0;
  std::int32_t TotalCoilCount = 0;
  // Seconds since 1 January 1970 UTC in 32 bits. Unsigned, so the same four stored bytes stay
  // right past 2038.
  std::uint32_t OperatingTime = 0;
  // Where the counters were last brought in step with the production journal; none before the
  // first comparison. Kept beside the three figures, in the same transaction.
  std::optional<CountAnchor> Anchor;
};

// Values that are missing, or the whole key, leave their members as they were. A store that
// cannot be read, or a value larger than four bytes, is reported; the other values still load.
Status LoadHistory(History& history, RegistryStore& store);
// Writes all three values (and the anchor, when there is one) in one transaction.
Status SaveHistory(const History& history, RegistryStore& store);

// The changes of a run, each saved at once. The figures change in memory even if the save fails.
Status CoilCompleted(History& history, RegistryStore& store);
Status ResetCoilCount(History& history, RegistryStore& store);
Status CoilStarted(History& history, RegistryStore& store, std::time_t now);

// The same changes in memory only, for a caller that saves them another way (HistorySaver).
void CountCompletedCoil(History& history);
void NoteCoilStarted(History& history, std::time_t now);

}  // namespace windrel
