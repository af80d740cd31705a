#include "WorkerPriority.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>

namespace windrel {

bool RaiseWorkerPriority() {
  const auto self = static_cast<id_t>(gettid());
  // -1 is a valid nice value, so only errno tells a failed read.
  errno = 0;
  const int nice = getpriority(PRIO_PROCESS, self);
  if (errno != 0) return false;
  return setpriority(PRIO_PROCESS, self, nice - 1) == 0;
}

}  // namespace windrel
