// From the operator's touch of Cycle Stop to the drive's acting on it, while the machine winds:
// the touch arrives at a moment of its own (a thread of its own posts it to the window, as the
// display server would), the window's thread runs its timer and what is posted to it, and the
// time ends when the winding program counts the stop. With "Use Multithreading" on the stop
// goes out at the drive thread's next exchange; inline it waits for the tick the window's
// thread is in. The simulator's line is paced at 19200 baud and answers each request after
// the reply delay (0 or 40 ms).
//
//   bench_cycle_stop [--touches=N]
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "ScratchStation.h"

namespace windrel::bench {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

int touches = 10;

double Milliseconds(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// When the window's drive timer fires next; it keeps its period across the loops below.
Clock::time_point nextTick;

// The window's loop for `length`: its drive timer every 500 ms (inline, the whole tick runs
// here), and whatever was posted to it.
void RunWindow(rig::SimulatedStation& station, Clock::duration length) {
  const auto end = Clock::now() + length;
  while (Clock::now() < end) {
    if (Clock::now() >= nextTick) {
      station.controller->OnDriveTimer();
      nextTick += 500ms;
    }
    station.ui.RunPending();
    std::this_thread::sleep_for(1ms);
  }
}

void BM_CycleStopTouchToDrive(benchmark::State& state) {
  const bool workers = state.range(0) != 0;
  const auto replyDelay = std::chrono::milliseconds(state.range(1));
  rig::StationOptions options;
  options.workers = workers;
  options.testClock = false;
  options.pacing = true;
  options.replyDelay = replyDelay;
  options.rowTime = 2s;
  ScratchStation scratch(options);
  if (!scratch.error.empty()) {
    state.SkipWithError(scratch.error.c_str());
    return;
  }
  rig::SimulatedStation& station = *scratch.station;
  station.controller->StartupTransfer();
  station.SetGrid(200);
  if (workers) station.controller->StartDriveBeat();
  std::vector<double> latencies;
  std::mt19937 random(7);
  nextTick = Clock::now();
  for (auto _ : state) {
    station.controller->OnRunCoil("3", "1.5");
    station.controller->OnCycleStart();
    RunWindow(station, 1500ms);
    for (int touch = 0; touch < touches; ++touch) {
      // Winding again after the previous stop.
      station.controller->OnCycleResume();
      RunWindow(station, 600ms);
      const unsigned stopsBefore = station.program->Counters().cycleStops;
      const auto touchAfter = std::chrono::milliseconds(random() % 1000);
      std::atomic<bool> acted{false};
      // The touch lands wherever the window's thread and the line happen to be.
      std::thread touchThread([&] {
        std::this_thread::sleep_for(touchAfter);
        const auto touched = Clock::now();
        station.ui.Post([&station] { station.controller->OnCycleStop(); });
        while (station.program->Counters().cycleStops == stopsBefore) {
          std::this_thread::sleep_for(200us);
        }
        latencies.push_back(Milliseconds(Clock::now() - touched));
        acted = true;
      });
      const auto giveUp = Clock::now() + 10s;
      while (!acted && Clock::now() < giveUp) RunWindow(station, 5ms);
      touchThread.join();
    }
    station.controller->OnCycleStop();
    if (!station.Settle()) state.SkipWithError("the drive thread never became idle");
  }
  std::sort(latencies.begin(), latencies.end());
  if (latencies.empty()) return;
  state.counters["median_ms"] = latencies[latencies.size() / 2];
  state.counters["worst_ms"] = latencies.back();
  state.counters["best_ms"] = latencies.front();
  std::printf(
      "%s, reply delay %lld ms: touch to drive %.1f / %.1f / %.1f ms (best / median / "
      "worst of %zu)\n",
      workers ? "drive thread" : "inline", static_cast<long long>(replyDelay.count()),
      latencies.front(), latencies[latencies.size() / 2], latencies.back(), latencies.size());
}
BENCHMARK(BM_CycleStopTouchToDrive)
    ->ArgsProduct({{1, 0}, {0, 40}})
    ->ArgNames({"workers", "reply_ms"})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace windrel::bench

int main(int argc, char** argv) {
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], "--touches=", 10) == 0) {
      windrel::bench::touches = std::max(1, std::atoi(argv[i] + 10));
    } else {
      rest.push_back(argv[i]);
    }
  }
  int restCount = static_cast<int>(rest.size());
  benchmark::Initialize(&restCount, rest.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
