// Timing of a 19200-baud line with 7 data bits, even parity and one stop bit: with the start
// bit, ten bits a character.
#pragma once

#include <chrono>
#include <cstddef>

#include "SerialTiming.h"

namespace windrel::sim {

using Clock = std::chrono::steady_clock;

inline constexpr std::chrono::nanoseconds CHARACTER_TIME{1'000'000'000LL * BITS_PER_CHARACTER /
                                                         LINE_BAUD};

// Time the line needs for `characters` characters.
constexpr std::chrono::nanoseconds WireTime(std::size_t characters) {
  return CHARACTER_TIME * static_cast<long long>(characters);
}

// Sleeps until `deadline` on the monotonic clock. An absolute deadline keeps a train of
// characters on time however late each wake-up is.
void SleepUntil(Clock::time_point deadline);

// Waits until `deadline` or until `wake` (an eventfd) is signalled; drains it. Returns false
// when woken early.
bool WaitUntilOrWoken(Clock::time_point deadline, int wake);

}  // namespace windrel::sim
