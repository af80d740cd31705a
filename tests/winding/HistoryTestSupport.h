// Shared by the production history tests: a pinned time zone and a known instant.
#pragma once

#include <stdlib.h>

#include <ctime>
#include <optional>
#include <string>

namespace windrel::testing {

// Sets TZ for the process (children inherit it) and puts the old one back.
class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* zone) {
    if (const char* old = getenv("TZ")) previous_ = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~ScopedTimeZone() {
    if (previous_) {
      setenv("TZ", previous_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  ScopedTimeZone(const ScopedTimeZone&) = delete;
  ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

 private:
  std::optional<std::string> previous_;
};

// 2024-01-01 15:07:09 UTC.
inline constexpr std::time_t kAfternoonUtc = 1704121629;

}  // namespace windrel::testing
