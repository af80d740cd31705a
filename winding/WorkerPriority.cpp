#include "WorkerPriority.h"

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>

namespace windrel {

namespace {

// SCHED_FIFO runs the thread whenever it is ready, before any thread of the normal class, until
// it blocks; the drive workers block on the line for almost all of an exchange.
bool EnterSchedFifo(int priority) {
  sched_param param{};
  param.sched_priority = priority;
  // On Linux 0 is the calling thread. Reset on fork: whatever this thread starts (a helper
  // thread, a program) is not real-time by inheritance.
  return sched_setscheduler(0, SCHED_FIFO | SCHED_RESET_ON_FORK, &param) == 0;
}

bool TakeOneNiceStep() {
  const auto self = static_cast<id_t>(gettid());
  // -1 is a valid nice value, so only errno tells a failed read.
  errno = 0;
  const int nice = getpriority(PRIO_PROCESS, self);
  if (errno != 0) return false;
  return setpriority(PRIO_PROCESS, self, nice - 1) == 0;
}

}  // namespace

bool RaiseWorkerPriority() {
  return RaiseWorkerPriorityWith(EnterSchedFifo);
}

bool RaiseWorkerPriorityWith(const EnterRealTimeClass& enterRealTime) {
  // A refusal is the normal case of a station started by hand, and says nothing wrong with the
  // machine: the nice step is taken without a word.
  return enterRealTime(WORKER_REALTIME_PRIORITY) || TakeOneNiceStep();
}

}  // namespace windrel
