// A line that loses one exchange every so often, as the long cables beside a winding machine's
// motors do: every period one fault order for the next exchange, of each kind in turn.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>

#include "FaultPlan.h"

namespace windrel::sim {

class FaultRotation {
 public:
  using Clock = std::chrono::steady_clock;

  // The first order falls due one period after `start`.
  FaultRotation(std::chrono::milliseconds period, Clock::time_point start);

  // The order due at `now`, if any: silence, nak, wrong-echo, bad-check, garbage, late, cut,
  // and round again, each for one exchange. A caller that fell behind gets one order, not a
  // burst, and the next one a period later.
  std::optional<FaultOrder> Due(Clock::time_point now);
  // The next order of the rotation, whatever the time: for a caller that spaces faults by
  // something else than time, such as exchanges.
  FaultOrder Next();
  std::size_t Issued() const { return issued_; }

 private:
  const std::chrono::milliseconds period_;
  Clock::time_point next_;
  std::size_t issued_ = 0;
};

}  // namespace windrel::sim
