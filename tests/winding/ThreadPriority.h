// The calling thread's place with the scheduler, for tests that compare threads.
#pragma once

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <ostream>

namespace windrel::testing {

struct ThreadPriority {
  int policy = -1;   // SCHED_OTHER, SCHED_FIFO ...; -1 when it could not be read
  int realTime = 0;  // the priority within a real-time class; 0 in the normal class
  int nice = 0;
  bool operator==(const ThreadPriority&) const = default;
};

inline ThreadPriority CallingThreadPriority() {
  ThreadPriority priority;
  // The reset-on-fork flag rides on the policy; it is no class of its own.
  const int policy = sched_getscheduler(0);
  if (policy < 0) return priority;
  priority.policy = policy & ~SCHED_RESET_ON_FORK;
  sched_param param{};
  if (sched_getparam(0, &param) == 0) priority.realTime = param.sched_priority;
  errno = 0;
  priority.nice = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
  if (errno != 0) priority.policy = -1;
  return priority;
}

inline std::ostream& operator<<(std::ostream& out, const ThreadPriority& priority) {
  switch (priority.policy) {
    case SCHED_OTHER:
      out << "normal class";
      break;
    case SCHED_FIFO:
      out << "SCHED_FIFO";
      break;
    case SCHED_RR:
      out << "SCHED_RR";
      break;
    case SCHED_BATCH:
      out << "SCHED_BATCH";
      break;
    case SCHED_IDLE:
      out << "SCHED_IDLE";
      break;
    default:
      out << "policy " << priority.policy;
  }
  return out << " priority " << priority.realTime << " nice " << priority.nice;
}

}  // namespace windrel::testing
