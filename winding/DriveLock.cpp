#include "DriveLock.h"

namespace windrel {

DriveLock::Ticket DriveLock::TakeTicket() {
  std::lock_guard lock(mutex_);
  return nextTicket_++;
}

void DriveLock::Abandon(Ticket ticket) {
  std::lock_guard lock(mutex_);
  if (ticket < serving_) return;
  abandoned_.insert(ticket);
  if (!held_) SkipAbandonedLocked();
  turnChanged_.notify_all();
}

bool DriveLock::Acquire(Ticket ticket, std::stop_token stop) {
  std::unique_lock lock(mutex_);
  ++waiting_;
  const bool myTurn = turnChanged_.wait(lock, stop, [&] { return !held_ && serving_ == ticket; });
  --waiting_;
  if (!myTurn) {
    // Only at shutdown: nobody takes the lock any more, but keep the line consistent anyway.
    abandoned_.insert(ticket);
    if (!held_) SkipAbandonedLocked();
    turnChanged_.notify_all();
    return false;
  }
  held_ = true;
  return true;
}

void DriveLock::Release() {
  std::lock_guard lock(mutex_);
  if (!held_) return;
  held_ = false;
  ++serving_;
  SkipAbandonedLocked();
  turnChanged_.notify_all();
}

int DriveLock::Waiting() const {
  std::lock_guard lock(mutex_);
  return waiting_;
}

void DriveLock::SkipAbandonedLocked() {
  while (abandoned_.erase(serving_) != 0) ++serving_;
}

}  // namespace windrel
