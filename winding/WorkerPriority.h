// The drive workers run one step above the station's normal priority, so that drawing the
// window never holds back an exchange that the drive is waiting for.
#pragma once

namespace windrel {

// Raises the calling thread's priority by one step (its nice value by one). Linux keeps a nice
// value per thread; making it smaller needs CAP_SYS_NICE or an RLIMIT_NICE allowance, and
// without either the thread keeps the priority it had. False then.
bool RaiseWorkerPriority();

}  // namespace windrel
