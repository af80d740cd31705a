#include "BadgeBurst.h"

namespace windrel::operators {

void BadgeBurst::Key(char c, TimePoint at) {
  // A slow key starts a new burst with itself: the reader's first key follows whatever typing
  // came before it.
  if (keys_.empty() || at - last_ > BADGE_KEY_GAP) keys_.clear();
  keys_ += c;
  last_ = at;
}

std::optional<std::string> BadgeBurst::Enter(TimePoint at) {
  std::string keys;
  keys.swap(keys_);
  if (keys.size() < BADGE_MIN_KEYS || at - last_ > BADGE_KEY_GAP) return std::nullopt;
  return keys;
}

}  // namespace windrel::operators
