/*
 * Hands out single-exchange fault orders that cycle through the seven kinds, either on a timer
 * through Due or on demand through Next. Both share issued_, so mixing the two continues one
 * rotation.
 */
#include "FaultRotation.h"

#include <array>

namespace windrel::sim {

namespace {
constexpr std::array<FaultKind, 7> KINDS = {
    FaultKind::Silence, FaultKind::Nak,  FaultKind::WrongEcho, FaultKind::BadCheck,
    FaultKind::Garbage, FaultKind::Late, FaultKind::CutShort};
}  // namespace

FaultRotation::FaultRotation(std::chrono::milliseconds period, Clock::time_point start)
    : period_(period), next_(start + period) {}

std::optional<FaultOrder> FaultRotation::Due(Clock::time_point now) {
  if (now < next_) return std::nullopt;
  next_ += period_;
  // Example with a period of 100 ms: due at 1000 and called at 1350, next_ becomes 1100, which is
  // still past, so it is set to 1450.
  if (next_ <= now) next_ = now + period_;
  return Next();
}

FaultOrder FaultRotation::Next() {
  FaultOrder order;
  order.kind = KINDS[issued_ % KINDS.size()];
  order.count = 1;
  ++issued_;
  return order;
}

}  // namespace windrel::sim
