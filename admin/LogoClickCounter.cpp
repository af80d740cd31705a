#include "LogoClickCounter.h"

#include <limits>

namespace windrel {

bool LogoClickCounter::Click(std::uint32_t now) {
  if (!clicked_) {
    clicked_ = true;
    lastClick_ = now;
  }
  const std::uint32_t since = now - lastClick_;
  if (since <= LOGO_CLICK_STEP_MS) {
    // Someone leaning on the logo must not overflow the count.
    if (count_ < std::numeric_limits<std::int32_t>::max()) ++count_;
  } else {
    count_ = 0;
  }
  return count_ > 2;
}

void LogoClickCounter::Finished(std::uint32_t now) {
  lastClick_ = now;
}

}  // namespace windrel
