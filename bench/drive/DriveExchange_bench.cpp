// One read and one write exchange of the station's drive link against the simulator, with
// the line paced at 19200 baud 7E1 and no reply delay. Reports the median and the 99th
// percentile of the exchange time beside the time the exchange's bytes need on the line, and
// whether a read's median meets its target of 1.3 x wire time + 5 ms. The tail is what a drive
// tick of a dozen exchanges meets every few ticks, so it is shown beside the median.
//
// --realtime raises the thread of the exchanges as the station raises its drive thread
// (RaiseWorkerPriority: the real-time class where granted), to compare the tail on a busy
// machine. --realtime-simulator puts the simulator's thread in the real-time class too: it
// stands for a drive, which the station's load never delays, so that only the station's side
// of the exchange competes with the load. Without the grant either fails rather than report a
// figure under the wrong name.
#include <benchmark/benchmark.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "CDriveController.h"
#include "CSerialPort.h"
#include "DriveParameters.h"
#include "DriveSimulator.h"
#include "WorkerPriority.h"

namespace {

using Clock = std::chrono::steady_clock;
using Milliseconds = std::chrono::duration<double, std::milli>;

constexpr const char* PARAMETER = "71.65";
constexpr const char* VALUE = "+0";
// Request EOT, 4 address, 4 parameter, ENQ; reply STX, 4 echo, "+0", ETX, check.
constexpr std::size_t READ_CHARACTERS = 10 + 9;
// Request EOT, 4 address, STX, 4 parameter, "+0", ETX, check; reply ACK.
constexpr std::size_t WRITE_CHARACTERS = 14 + 1;

double WireMilliseconds(std::size_t characters) {
  return Milliseconds(windrel::sim::WireTime(characters)).count();
}

double TargetMilliseconds(std::size_t characters) {
  return 1.3 * WireMilliseconds(characters) + 5.0;
}

// The simulator and the station's link, shared by both benchmarks.
struct Line {
  windrel::sim::DriveSimulator simulator;
  windrel::CSerialPort port;
  windrel::CDriveController controller{&port};
  std::string error;

  Line() : simulator(windrel::sim::SimulatorOptions{}) {
    if (!simulator.Start(&error)) return;
    if (!port.OpenCom(simulator.DevicePath().c_str())) error = port.LastError();
  }
  ~Line() {
    port.CloseCom();
    simulator.Stop();
  }
};

struct Result {
  std::vector<double> samples;  // ms
  std::size_t failures = 0;
  // The smallest sample that at least `fraction` of the samples do not exceed.
  double Percentile(double fraction) {
    if (samples.empty()) return 0;
    std::sort(samples.begin(), samples.end());
    const auto rank =
        static_cast<std::size_t>(std::ceil(fraction * static_cast<double>(samples.size())));
    return samples[std::clamp<std::size_t>(rank, 1, samples.size()) - 1];
  }
  double Median() { return Percentile(0.5); }
};

Line* line = nullptr;
Result readResult;
Result writeResult;

void Report(benchmark::State& state, Result& result, std::size_t characters) {
  const double median = result.Median();
  state.counters["median_ms"] = median;
  state.counters["p99_ms"] = result.Percentile(0.99);
  state.counters["wire_ms"] = WireMilliseconds(characters);
  state.counters["target_ms"] = TargetMilliseconds(characters);
  state.counters["failures"] = static_cast<double>(result.failures);
}

void BM_ReadExchange(benchmark::State& state) {
  if (!line->error.empty()) {
    state.SkipWithError(line->error.c_str());
    return;
  }
  unsigned char data[windrel::DATA_SIZE] = {};
  for (auto _ : state) {
    const auto start = Clock::now();
    const int ok =
        line->controller.ReadValue(windrel::SPINDLE_ADDRESS, PARAMETER, data, windrel::DATA_SIZE);
    readResult.samples.push_back(Milliseconds(Clock::now() - start).count());
    if (!ok) ++readResult.failures;
    benchmark::DoNotOptimize(data);
  }
  Report(state, readResult, READ_CHARACTERS);
}

void BM_WriteExchange(benchmark::State& state) {
  if (!line->error.empty()) {
    state.SkipWithError(line->error.c_str());
    return;
  }
  const auto* value = reinterpret_cast<const unsigned char*>(VALUE);
  for (auto _ : state) {
    const auto start = Clock::now();
    const int ok = line->controller.WriteValue(windrel::SPINDLE_ADDRESS, PARAMETER, value, 2);
    writeResult.samples.push_back(Milliseconds(Clock::now() - start).count());
    if (!ok) ++writeResult.failures;
  }
  Report(state, writeResult, WRITE_CHARACTERS);
}

BENCHMARK(BM_ReadExchange)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1000);
BENCHMARK(BM_WriteExchange)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1000);

void PrintSummary(const char* name, Result& result, std::size_t characters, bool judged) {
  const double median = result.Median();
  const double target = TargetMilliseconds(characters);
  std::printf(
      "%-6s median %7.3f ms  p99 %7.3f ms  wire %7.3f ms (%zu characters)  target %7.3f ms%s%s\n",
      name, median, result.Percentile(0.99), WireMilliseconds(characters), characters, target,
      judged ? (median <= target ? "  MEETS target" : "  MISSES target") : "",
      result.failures > 0 ? "  (failed exchanges!)" : "");
}

// Removes `flag` from the arguments, before the benchmark library sees them; true if it was there.
bool TakeFlag(int& argc, char** argv, std::string_view flag) {
  for (int i = 1; i < argc; ++i) {
    if (argv[i] != flag) continue;
    std::copy(argv + i + 1, argv + argc, argv + i);
    --argc;
    return true;
  }
  return false;
}

// Puts every other thread of this process, the simulator's, in the real-time class.
bool RaiseOtherThreads() {
  const auto self = gettid();
  sched_param param{};
  param.sched_priority = windrel::WORKER_REALTIME_PRIORITY;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    const auto tid = static_cast<pid_t>(std::stoi(task.path().filename().string()));
    if (tid != self && sched_setscheduler(tid, SCHED_FIFO, &param) != 0) return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const bool realTime = TakeFlag(argc, argv, "--realtime");
  const bool realTimeSimulator = TakeFlag(argc, argv, "--realtime-simulator");
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  auto shared = std::make_unique<Line>();
  line = shared.get();
  // The benchmarks run on this thread.
  if ((realTime && (!windrel::RaiseWorkerPriority() || sched_getscheduler(0) == SCHED_OTHER)) ||
      (realTimeSimulator && !RaiseOtherThreads())) {
    std::fprintf(stderr,
                 "the real-time class was refused; it needs root, CAP_SYS_NICE or a real-time "
                 "priority limit (ulimit -r) of at least %d\n",
                 windrel::WORKER_REALTIME_PRIORITY);
    return 2;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::printf(
      "\nDrive exchange at 19200 baud 7E1, simulator paced, no reply delay; exchanges in "
      "the %s class, the simulator in the %s class:\n",
      realTime ? "real-time" : "normal", realTimeSimulator ? "real-time" : "normal");
  PrintSummary("read", readResult, READ_CHARACTERS, true);
  PrintSummary("write", writeResult, WRITE_CHARACTERS, false);
  shared.reset();
  const bool readMeets = readResult.failures == 0 && !readResult.samples.empty() &&
                         readResult.Median() <= TargetMilliseconds(READ_CHARACTERS);
  return readMeets ? 0 : 3;
}
