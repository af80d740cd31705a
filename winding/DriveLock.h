// The one lock of the station: whoever holds it may talk to the drive. Workers take their place
// in line when they are started, on the user-interface thread, so commands pressed one after
// another go out in the order they were pressed, whatever order their threads wake in. A waiter
// gives up when the station is shutting down.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <set>
#include <stop_token>

namespace windrel {

class DriveLock {
 public:
  using Ticket = std::uint64_t;

  DriveLock() = default;
  DriveLock(const DriveLock&) = delete;
  DriveLock& operator=(const DriveLock&) = delete;

  // A place in line, taken by whoever starts the worker.
  Ticket TakeTicket();
  // Gives a place up without ever holding the lock (the worker's thread could not start, or it
  // will not wait), so the line moves on past it.
  void Abandon(Ticket ticket);
  // Waits for the ticket's turn. False, without the lock, when `stop` was requested first; the
  // place is then abandoned.
  bool Acquire(Ticket ticket, std::stop_token stop);
  // The same for a caller that cannot wait long: false, without the lock, at the deadline; the
  // place is then abandoned.
  bool AcquireUntil(Ticket ticket, std::chrono::steady_clock::time_point deadline);
  // Ends the holder's turn; the next place in line gets the lock.
  void Release();

  // Workers waiting for their turn right now.
  int Waiting() const;

 private:
  // Moves the turn past places that were given up; the caller holds mutex_.
  void SkipAbandonedLocked();
  // A waiter that gave up leaves its place; the caller holds mutex_.
  void GiveUpLocked(Ticket ticket);
  bool IsTurnLocked(Ticket ticket) const { return !held_ && serving_ == ticket; }
  // After a wait for `ticket`'s turn: takes the lock when the turn came, gives the ticket up
  // when it did not.
  bool EndWaitLocked(Ticket ticket, bool myTurn);

  mutable std::mutex mutex_;
  std::condition_variable_any turnChanged_;
  Ticket nextTicket_ = 0;
  Ticket serving_ = 0;
  bool held_ = false;
  std::set<Ticket> abandoned_;
  int waiting_ = 0;
};

}  // namespace windrel
