// How journal.db keeps a time: whole milliseconds since the epoch, UTC.
#pragma once

#include <chrono>
#include <cstdint>

#include "JournalEntry.h"

namespace windrel::journal {

inline std::int64_t ToStoredTime(Time time) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
}

inline Time FromStoredTime(std::int64_t milliseconds) {
  return Time(std::chrono::duration_cast<Clock::duration>(std::chrono::milliseconds(milliseconds)));
}

}  // namespace windrel::journal
