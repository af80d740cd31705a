/*
 * Implements a ticket lock. TakeTicket hands out increasing places in line, serving_ names the
 * place whose turn it is, and held_ marks that the turn has been taken. Release moves serving_ on.
 * Tickets that were given up sit in abandoned_ and are skipped when the turn reaches them. Each
 * change wakes all waiters so they can check whether it is their turn.
 */
#include "DriveLock.h"

namespace windrel {

DriveLock::Ticket DriveLock::TakeTicket() {
  std::lock_guard lock(mutex_);
  return nextTicket_++;
}

void DriveLock::Abandon(Ticket ticket) {
  std::lock_guard lock(mutex_);
  // A ticket whose turn has already passed has nothing left to give up.
  if (ticket < serving_) return;
  abandoned_.insert(ticket);
  // While the lock is held, skipping is left to Release.
  if (!held_) SkipAbandonedLocked();
  turnChanged_.notify_all();
}

bool DriveLock::Acquire(Ticket ticket, std::stop_token stop) {
  std::unique_lock lock(mutex_);
  ++waiting_;
  // Stopped only at shutdown: nobody takes the lock any more, but the line stays consistent.
  return EndWaitLocked(ticket, turnChanged_.wait(lock, stop, [&] { return IsTurnLocked(ticket); }));
}

bool DriveLock::AcquireUntil(Ticket ticket, std::chrono::steady_clock::time_point deadline) {
  std::unique_lock lock(mutex_);
  ++waiting_;
  return EndWaitLocked(
      ticket, turnChanged_.wait_until(lock, deadline, [&] { return IsTurnLocked(ticket); }));
}

bool DriveLock::EndWaitLocked(Ticket ticket, bool myTurn) {
  --waiting_;
  if (!myTurn) {
    GiveUpLocked(ticket);
    return false;
  }
  held_ = true;
  return true;
}

void DriveLock::GiveUpLocked(Ticket ticket) {
  abandoned_.insert(ticket);
  if (!held_) SkipAbandonedLocked();
  turnChanged_.notify_all();
}

void DriveLock::Release() {
  std::lock_guard lock(mutex_);
  // A Release without a holder is ignored, so serving_ cannot move on twice.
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

// With serving_ 3 and abandoned {3, 4, 6}, the turn moves to 5 and 6 stays in the set.
void DriveLock::SkipAbandonedLocked() {
  while (abandoned_.erase(serving_) != 0) ++serving_;
}

}  // namespace windrel
