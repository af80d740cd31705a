// Time-outs and retries of the serial port. The rest of the station relies on them: a read of n
// bytes ends when n bytes arrived, when the line stayed silent for the interval after a byte, or
// when the total for n bytes has passed, whichever comes first.
#pragma once

#include <chrono>

namespace windrel {

inline constexpr std::chrono::milliseconds READ_INTERVAL_TIMEOUT{100};
inline constexpr std::chrono::milliseconds READ_TOTAL_MULTIPLIER{10};
inline constexpr std::chrono::milliseconds READ_TOTAL_CONSTANT{100};
inline constexpr std::chrono::milliseconds WRITE_TOTAL_MULTIPLIER{10};
inline constexpr std::chrono::milliseconds WRITE_TOTAL_CONSTANT{100};

inline constexpr int TRANSFER_ATTEMPTS = 3;
inline constexpr std::chrono::milliseconds RETRY_PAUSE{50};

// How often a port whose device went away is tried again.
inline constexpr std::chrono::milliseconds REOPEN_INTERVAL{1000};

// One character of 7E1 takes ten bit times on the line.
inline constexpr unsigned LINE_BAUD = 19200;
inline constexpr unsigned BITS_PER_CHARACTER = 10;

}  // namespace windrel
