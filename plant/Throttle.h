// "On every change, at most once an interval": the first change after a quiet interval goes at
// once, later ones wait for the interval to pass and only the newest of them goes then, so that
// a consumer sees the last value soon and a busy station never floods the broker. Pure: the
// caller says what time it is, so tests run on a fake clock.
#pragma once

#include <chrono>
#include <optional>
#include <utility>

namespace windrel::plant {

using ThrottleClock = std::chrono::steady_clock;

// The timing alone: when the last value went and whether one waits.
class SendPacer {
 public:
  explicit SendPacer(ThrottleClock::duration interval) : interval_(interval) {}

  // A new value at `now`: true when it goes at once; otherwise it waits, until DueAt().
  bool Offer(ThrottleClock::time_point now);
  // True when a waiting value is due at `now` (it is then counted as sent).
  bool Due(ThrottleClock::time_point now);
  // When the waiting value is due; none when nothing waits.
  std::optional<ThrottleClock::time_point> DueAt() const;
  // Nothing waits any more; the interval still counts from the last send.
  void Drop() { waiting_ = false; }
  // Counts a send made outside the pacer (such as on a reconnect) and drops what waits.
  void SentAt(ThrottleClock::time_point now);

 private:
  ThrottleClock::duration interval_;
  std::optional<ThrottleClock::time_point> lastSent_;
  bool waiting_ = false;
};

// The pacer with the newest value kept for the trailing send.
template <typename Value>
class Throttle {
 public:
  explicit Throttle(ThrottleClock::duration interval) : pacer_(interval) {}

  // The value to send now, if `value` may go at once; otherwise it replaces the one waiting.
  std::optional<Value> Offer(Value value, ThrottleClock::time_point now) {
    if (pacer_.Offer(now)) {
      waiting_.reset();
      return value;
    }
    waiting_ = std::move(value);
    return std::nullopt;
  }

  // The waiting value, when it is due at `now`.
  std::optional<Value> Due(ThrottleClock::time_point now) {
    if (!pacer_.Due(now)) return std::nullopt;
    return std::exchange(waiting_, std::nullopt);
  }

  std::optional<ThrottleClock::time_point> DueAt() const { return pacer_.DueAt(); }

  void Drop() {
    pacer_.Drop();
    waiting_.reset();
  }

  void SentAt(ThrottleClock::time_point now) {
    pacer_.SentAt(now);
    waiting_.reset();
  }

 private:
  SendPacer pacer_;
  std::optional<Value> waiting_;
};

}  // namespace windrel::plant
