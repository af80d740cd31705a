// The window's integers that a worker writes and the user-interface thread reads without
// DriveLock (or the other way round): the recipe's streaming fields (CurrentRow, RowToSend,
// QueueSlot, RowsSent), ManualMode, ProgramPulse, the coil counters, StopLineReached and
// LastRecipeStopLine. They stay plain int32_t members so that files and the inline mode keep
// their layout and code; every access that may meet a worker goes through these, whole and
// atomic. No ordering between two of them is relied on, so relaxed order is enough.
#pragma once

#include <atomic>
#include <cstdint>

namespace windrel {

inline std::int32_t SharedLoad(const std::int32_t& value) {
  // atomic_ref needs a mutable object; a shared field never lives in read-only memory.
  return std::atomic_ref<std::int32_t>(const_cast<std::int32_t&>(value))
      .load(std::memory_order_relaxed);
}

inline void SharedStore(std::int32_t& value, std::int32_t newValue) {
  std::atomic_ref<std::int32_t>(value).store(newValue, std::memory_order_relaxed);
}

// Adds and returns the new value, as one step (a count made by a worker while the window
// resets the counter loses neither).
inline std::int32_t SharedAdd(std::int32_t& value, std::int32_t delta) {
  return std::atomic_ref<std::int32_t>(value).fetch_add(delta, std::memory_order_relaxed) + delta;
}

}  // namespace windrel
