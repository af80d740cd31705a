// The hidden way to the administrator's login: a quick series of clicks on the logo of the
// operator window. Ticks are milliseconds of a 32-bit counter, so the count survives the
// counter's wrap.
#pragma once

#include <cstdint>

namespace windrel {

// Clicks at most this far apart belong to one series.
inline constexpr std::uint32_t LOGO_CLICK_STEP_MS = 1000;

class LogoClickCounter {
 public:
  // A click at `now`. True when it opens the password prompt: the third click of the run's
  // first series (the first click of the run counts from itself), the fourth of any later one.
  bool Click(std::uint32_t now);
  // The click's handling ended at `now`, after any dialog it opened had closed; the next click
  // is measured from here, so a prompt that stays open long does not break the series.
  void Finished(std::uint32_t now);

  std::int32_t Count() const { return count_; }

 private:
  bool clicked_ = false;
  std::uint32_t lastClick_ = 0;
  std::int32_t count_ = 0;
};

}  // namespace windrel
