// The drive workers' raise on this machine's own scheduler: what a thread gets under the
// capabilities and limits that a kiosk service, a station started by hand or a locked-down
// system give it. Capabilities are kept per thread, so a raise runs on a thread that may drop
// CAP_SYS_NICE and leave the process's limits to decide, as for the station's user, even when
// the tests run as root.
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <optional>
#include <ostream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>

#include "ThreadPriority.h"
#include "WorkerPriority.h"

namespace windrel::testing {
namespace {

// Sets a soft limit of this process for the length of a test. Only the soft limit counts for a
// thread's priority; it can be lowered and raised again up to the hard one, and the hard one is
// raised only where this process may (CAP_SYS_RESOURCE).
class SoftLimit {
 public:
  explicit SoftLimit(int resource) : resource_(resource) {
    saved_ = getrlimit(resource_, &limit_) == 0;
  }
  SoftLimit(const SoftLimit&) = delete;
  SoftLimit& operator=(const SoftLimit&) = delete;
  ~SoftLimit() {
    if (saved_) setrlimit(resource_, &limit_);
  }
  bool Set(rlim_t value) {
    if (!saved_) return false;
    rlimit limit{value, limit_.rlim_max};
    if (limit_.rlim_max != RLIM_INFINITY && value > limit_.rlim_max) limit.rlim_max = value;
    return setrlimit(resource_, &limit) == 0;
  }

 private:
  int resource_;
  rlimit limit_{};
  bool saved_ = false;
};

bool HasSysNice() {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
  if (syscall(SYS_capget, &header, data) != 0) return false;
  return (data[CAP_TO_INDEX(CAP_SYS_NICE)].effective & CAP_TO_MASK(CAP_SYS_NICE)) != 0;
}

// Drops CAP_SYS_NICE from the calling thread's effective set.
bool DropSysNice() {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
  if (syscall(SYS_capget, &header, data) != 0) return false;
  data[CAP_TO_INDEX(CAP_SYS_NICE)].effective &= ~CAP_TO_MASK(CAP_SYS_NICE);
  return syscall(SYS_capset, &header, data) == 0;
}

// What a raise on a thread of its own gave it, and a thread that thread started afterwards.
struct Raise {
  bool ready = false;        // the thread had CAP_SYS_NICE, or had it not, as asked
  bool granted = false;      // what the raise said
  bool anyRealTime = false;  // a thread like it was granted the lowest real-time priority
  ThreadPriority before;
  ThreadPriority after;
  ThreadPriority started;
};

Raise RaiseOnThread(bool sysNice, const EnterRealTimeClass& enterRealTime = nullptr) {
  const auto prepare = [sysNice] { return sysNice ? HasSysNice() : DropSysNice(); };
  Raise raise;
  std::thread worker([&] {
    raise.ready = prepare();
    if (!raise.ready) return;
    raise.before = CallingThreadPriority();
    raise.granted = enterRealTime ? RaiseWorkerPriorityWith(enterRealTime) : RaiseWorkerPriority();
    raise.after = CallingThreadPriority();
    std::thread([&] { raise.started = CallingThreadPriority(); }).join();
  });
  worker.join();
  // Whether this system grants such a thread the real-time class at all, apart from the
  // workers' own priority: a kernel with real-time group scheduling refuses it to a control
  // group without real-time time, whatever the limit says.
  std::thread probe([&] {
    if (!prepare()) return;
    sched_param lowest{};
    lowest.sched_priority = sched_get_priority_min(SCHED_FIFO);
    raise.anyRealTime = sched_setscheduler(0, SCHED_FIFO, &lowest) == 0;
  });
  probe.join();
  return raise;
}

enum class Expect { RealTime, NiceStep, Unchanged };

struct SystemCase {
  const char* what;
  bool sysNice;                         // the thread keeps CAP_SYS_NICE
  std::optional<rlim_t> realTimeLimit;  // RLIMIT_RTPRIO; as it is when empty
  std::optional<bool> niceAllowed;      // RLIMIT_NICE lets the nice value go down
  Expect expect;
};

void PrintTo(const SystemCase& system, std::ostream* out) {
  *out << system.what;
}

class WorkerPrioritySystem : public ::testing::TestWithParam<SystemCase> {};

TEST_P(WorkerPrioritySystem, RaiseTakesWhatTheSystemGrants) {
  const SystemCase& system = GetParam();
  SoftLimit realTime(RLIMIT_RTPRIO);
  SoftLimit nice(RLIMIT_NICE);
  if (system.realTimeLimit && !realTime.Set(*system.realTimeLimit)) {
    GTEST_SKIP() << "this process may not set its real-time priority limit to "
                 << *system.realTimeLimit;
  }
  // 40 lets a thread down to nice -20, the lowest; 0 lets it go down not at all.
  if (system.niceAllowed && !nice.Set(*system.niceAllowed ? 40 : 0)) {
    GTEST_SKIP() << "this process may not raise its nice limit";
  }

  const Raise raise = RaiseOnThread(system.sysNice);
  if (!raise.ready) {
    GTEST_SKIP() << (system.sysNice ? "this process has no CAP_SYS_NICE"
                                    : "could not drop CAP_SYS_NICE from a thread");
  }
  if (system.expect == Expect::RealTime && !raise.anyRealTime) {
    GTEST_SKIP() << "this system grants no thread the real-time class here";
  }
  ASSERT_EQ(raise.before.policy, SCHED_OTHER) << raise.before;

  switch (system.expect) {
    case Expect::RealTime:
      EXPECT_TRUE(raise.granted);
      EXPECT_EQ(raise.after.policy, SCHED_FIFO) << raise.after;
      EXPECT_EQ(raise.after.realTime, WORKER_REALTIME_PRIORITY) << raise.after;
      // Nothing the drive thread starts inherits the class.
      EXPECT_EQ(raise.started.policy, SCHED_OTHER) << raise.started;
      break;
    case Expect::NiceStep:
      EXPECT_TRUE(raise.granted);
      EXPECT_EQ(raise.after.policy, SCHED_OTHER) << raise.after;
      EXPECT_EQ(raise.after.nice, raise.before.nice - 1) << raise.after;
      break;
    case Expect::Unchanged:
      EXPECT_FALSE(raise.granted);
      EXPECT_EQ(raise.after, raise.before);
      break;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Limits, WorkerPrioritySystem,
    ::testing::Values(
        SystemCase{"GrantedToCapSysNice", true, std::nullopt, std::nullopt, Expect::RealTime},
        SystemCase{"GrantedByTheLimit", false, WORKER_REALTIME_PRIORITY, false, Expect::RealTime},
        SystemCase{"LimitBelowTheWorkersPriorityTakesTheNiceStep", false,
                   WORKER_REALTIME_PRIORITY - 1, true, Expect::NiceStep},
        SystemCase{"NoRealTimeLimitTakesTheNiceStep", false, 0, true, Expect::NiceStep},
        SystemCase{"NeitherGrantedKeepsThePriority", false, 0, false, Expect::Unchanged}),
    [](const auto& each) { return std::string(each.param.what); });

// Where the system would grant the real-time class but refuses it here (as a station started by
// hand is refused), the worker still takes the nice step, asked for the workers' priority.
TEST(WorkerPriority, RefusedRealTimeFallsBackToTheNiceStep) {
  int asked = 0;
  const Raise raise = RaiseOnThread(true, [&](int priority) {
    asked = priority;
    errno = EPERM;
    return false;
  });
  if (!raise.ready) GTEST_SKIP() << "this process has no CAP_SYS_NICE for the nice step";
  EXPECT_EQ(asked, WORKER_REALTIME_PRIORITY);
  EXPECT_TRUE(raise.granted);
  EXPECT_EQ(raise.after.policy, SCHED_OTHER) << raise.after;
  EXPECT_EQ(raise.after.nice, raise.before.nice - 1) << raise.after;
}

// The kiosk service's limit and the workers' priority are set in two places; a priority above
// the limit would leave the station on the nice step without a word.
TEST(WorkerPriority, KioskServiceGrantsTheWorkersPriority) {
  std::ifstream unit(WINDREL_SOURCE_DIR "/debian/krm-windrel.krm-windrel-kiosk.service");
  ASSERT_TRUE(unit.is_open());
  std::stringstream text;
  text << unit.rdbuf();
  const std::string content = text.str();
  std::smatch match;
  ASSERT_TRUE(std::regex_search(content, match, std::regex(R"((^|\n)LimitRTPRIO=(\d+)\n)")))
      << "the kiosk service sets no LimitRTPRIO=";
  EXPECT_GE(std::stoi(match[2].str()), WORKER_REALTIME_PRIORITY);
}

}  // namespace
}  // namespace windrel::testing
