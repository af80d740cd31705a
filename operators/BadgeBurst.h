// Tells a badge reader from a person at a keyboard. The reader types like a keyboard, but its
// keystrokes come faster than anyone types and end with Enter: a burst of at least
// BADGE_MIN_KEYS characters, each within BADGE_KEY_GAP of the one before, then Enter as fast, is a
// badge; anything slower is typing, and is left alone.
#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace windrel::operators {

inline constexpr std::size_t BADGE_MIN_KEYS = 4;
inline constexpr std::chrono::milliseconds BADGE_KEY_GAP{35};

class BadgeBurst {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;

  // A printable character typed at `at`.
  void Key(char c, TimePoint at);
  // Enter at `at`: the badge's code when it ends a burst, else none. Either way a new burst
  // begins after it.
  std::optional<std::string> Enter(TimePoint at);
  // Any other key (a cursor key, Backspace) is no reader's.
  void Other() { keys_.clear(); }

 private:
  std::string keys_;
  TimePoint last_{};
};

}  // namespace windrel::operators
