// Deadlines of std::chrono as the timespec that ppoll and clock_nanosleep take.
#pragma once

#include <time.h>

#include <algorithm>
#include <chrono>

namespace windrel {

inline timespec ToTimespec(std::chrono::nanoseconds duration) {
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(duration);
  return {static_cast<time_t>(seconds.count()), static_cast<long>((duration - seconds).count())};
}

// The time from now until deadline; zero once it has passed.
inline timespec TimeLeft(std::chrono::steady_clock::time_point deadline) {
  return ToTimespec(std::max(std::chrono::nanoseconds::zero(),
                             std::chrono::duration_cast<std::chrono::nanoseconds>(
                                 deadline - std::chrono::steady_clock::now())));
}

}  // namespace windrel
