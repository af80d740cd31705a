// A steady clock that moves only when its owner says so, read from any thread: the one time of
// a rig whose machine, drive timer and tick give-up must agree, and of tests that choose every
// time point.
#pragma once

#include <atomic>
#include <chrono>

namespace windrel::rig {

class ManualClock {
 public:
  using time_point = std::chrono::steady_clock::time_point;

  time_point Now() const { return time_point(std::chrono::milliseconds(ms_.load())); }
  void Advance(std::chrono::milliseconds by) { ms_ += by.count(); }

 private:
  // Far from zero, so that a time point taken before the first move is no special value.
  std::atomic<long long> ms_{1'000'000};
};

}  // namespace windrel::rig
