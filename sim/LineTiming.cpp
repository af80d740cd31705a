#include "LineTiming.h"

#include <poll.h>
#include <sys/eventfd.h>

#include <cerrno>
#include <cstdint>

namespace windrel::sim {

timespec ToTimespec(std::chrono::nanoseconds duration) {
  timespec ts{};
  ts.tv_sec = static_cast<time_t>(duration.count() / 1'000'000'000);
  ts.tv_nsec = static_cast<long>(duration.count() % 1'000'000'000);
  return ts;
}

void SleepUntil(Clock::time_point deadline) {
  // steady_clock is CLOCK_MONOTONIC on Linux, so its epoch is the one clock_nanosleep uses.
  const timespec ts = ToTimespec(deadline.time_since_epoch());
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
  }
}

bool WaitUntilOrWoken(Clock::time_point deadline, int wake) {
  for (;;) {
    const auto left = deadline - Clock::now();
    if (left <= Clock::duration::zero()) return true;
    pollfd fd{wake, POLLIN, 0};
    const timespec timeout = ToTimespec(std::chrono::duration_cast<std::chrono::nanoseconds>(left));
    const int n = ppoll(&fd, 1, &timeout, nullptr);
    if (n > 0 && (fd.revents & POLLIN) != 0) {
      eventfd_t value = 0;
      eventfd_read(wake, &value);
      return false;
    }
    if (n < 0 && errno != EINTR) {
      SleepUntil(deadline);
      return true;
    }
  }
}

}  // namespace windrel::sim
