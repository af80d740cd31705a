// Times the trend tests build their spans from, and a time zone set for one test.
#pragma once

#include <stdlib.h>
#include <time.h>

#include <chrono>
#include <optional>
#include <string>

#include "JournalEntry.h"

namespace windrel::trends::test {

using namespace std::chrono_literals;

// 2026-03-01 at `hour`:`minute`:`second` UTC.
inline journal::Time At(int hour, int minute = 0, int second = 0) {
  using namespace std::chrono;
  return journal::Time(sys_days{year{2026} / March / 1} + hours(hour) + minutes(minute) +
                       seconds(second));
}

// Sets the process's time zone (a POSIX TZ text such as "UTC0" or "XST-5:30") and puts the old
// one back.
class TimeZoneScope {
 public:
  explicit TimeZoneScope(const char* zone) {
    if (const char* old = getenv("TZ")) previous_ = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~TimeZoneScope() {
    if (previous_) {
      setenv("TZ", previous_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  TimeZoneScope(const TimeZoneScope&) = delete;
  TimeZoneScope& operator=(const TimeZoneScope&) = delete;

 private:
  std::optional<std::string> previous_;
};

}  // namespace windrel::trends::test
