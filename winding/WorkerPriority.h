// The drive workers run above the station's other threads, so that drawing the window, saving a
// recipe or a build beside the station never holds back an exchange that the drive waits for.
#pragma once

#include <functional>

namespace windrel {

// The drive workers' priority in the real-time class (1 to 99): above every thread of the normal
// class, and low among real-time threads, so that the kernel's own (interrupt threads at 50) and
// anything the machine's integrator placed higher still come first. The kiosk service grants up
// to this with LimitRTPRIO=.
constexpr int WORKER_REALTIME_PRIORITY = 10;

// Raises the calling thread. Where the system grants it (CAP_SYS_NICE, or a real-time priority
// limit, RLIMIT_RTPRIO, of at least WORKER_REALTIME_PRIORITY) the thread joins the real-time
// class SCHED_FIFO at WORKER_REALTIME_PRIORITY; threads and processes it starts afterwards begin
// in the normal class again. Where that is refused, its nice value is made smaller by one,
// which needs CAP_SYS_NICE or an RLIMIT_NICE allowance. Without either the thread keeps the
// priority it had. True when one of the two raises took effect.
bool RaiseWorkerPriority();

// Puts the calling thread into the real-time class at `priority`; false where refused.
using EnterRealTimeClass = std::function<bool(int priority)>;

// RaiseWorkerPriority with the entry into the real-time class given, so that a test can refuse
// it on a system that would grant it.
bool RaiseWorkerPriorityWith(const EnterRealTimeClass& enterRealTime);

}  // namespace windrel
