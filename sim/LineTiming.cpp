/*
 * Implements the two blocking waits used for line timing, both against absolute deadlines on the
 * steady clock.
 */
#include "LineTiming.h"

#include <poll.h>
#include <sys/eventfd.h>

#include <cerrno>
#include <cstdint>

#include "MonotonicDeadline.h"

namespace windrel::sim {

void SleepUntil(Clock::time_point deadline) {
  // steady_clock is CLOCK_MONOTONIC on Linux, so its epoch is the one clock_nanosleep uses.
  const timespec ts = ToTimespec(deadline.time_since_epoch());
  // clock_nanosleep returns its error number rather than setting errno; EINTR retries the same
  // absolute deadline, and any other result ends the wait.
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
  }
}

bool WaitUntilOrWoken(Clock::time_point deadline, int wake) {
  for (;;) {
    if (Clock::now() >= deadline) return true;
    pollfd fd{wake, POLLIN, 0};
    const timespec timeout = TimeLeft(deadline);
    const int n = ppoll(&fd, 1, &timeout, nullptr);
    if (n > 0 && (fd.revents & POLLIN) != 0) {
      eventfd_t value = 0;
      eventfd_read(wake, &value);
      return false;
    }
    // A failed ppoll falls back to a plain sleep, so the wait still ends at the deadline but can
    // no longer be woken.
    if (n < 0 && errno != EINTR) {
      SleepUntil(deadline);
      return true;
    }
  }
}

}  // namespace windrel::sim
