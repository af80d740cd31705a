#include "Throttle.h"

namespace windrel::plant {

bool SendPacer::Offer(ThrottleClock::time_point now) {
  // A newer value supersedes one still waiting, so it goes at once when the interval passed.
  if (!lastSent_ || now - *lastSent_ >= interval_) {
    lastSent_ = now;
    waiting_ = false;
    return true;
  }
  waiting_ = true;
  return false;
}

bool SendPacer::Due(ThrottleClock::time_point now) {
  if (!waiting_ || now < *DueAt()) return false;
  waiting_ = false;
  lastSent_ = now;
  return true;
}

std::optional<ThrottleClock::time_point> SendPacer::DueAt() const {
  if (!waiting_) return std::nullopt;
  return *lastSent_ + interval_;  // a value waits only behind one sent
}

void SendPacer::SentAt(ThrottleClock::time_point now) {
  lastSent_ = now;
  waiting_ = false;
}

}  // namespace windrel::plant
