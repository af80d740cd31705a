// The window's thread blocked for two seconds in the middle of a coil, with "Use Multithreading"
// on: the drive thread keeps its own beat, so the program pulse and the streaming go on. The
// figures are the longest gap between two program pulse writes on the line (the simulator's
// trace) and the rows the drive wound stale. The line is paced at 19200 baud.
//
//   bench_blocked_window
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include "RequestParser.h"
#include "ScratchStation.h"

namespace windrel::bench {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The window's loop until `done`, or `limit`.
template <typename Done>
bool RunWindowUntil(rig::SimulatedStation& station, Done done, Clock::duration limit) {
  const auto giveUp = Clock::now() + limit;
  auto nextTick = Clock::now();
  while (!done()) {
    if (Clock::now() > giveUp) return false;
    if (Clock::now() >= nextTick) {
      station.controller->OnDriveTimer();
      nextTick += 500ms;
    }
    station.ui.RunPending();
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

// The longest time between two writes to `parameter` in the trace from entry `from` on, in
// milliseconds.
double LongestGap(const std::vector<sim::TraceEntry>& trace, std::size_t from,
                  const std::string& parameter) {
  double last = -1, longest = 0;
  for (std::size_t i = from; i < trace.size(); ++i) {
    const sim::TraceEntry& entry = trace[i];
    sim::RequestParser parser;
    for (const char c : entry.request) {
      const auto request = parser.Push(static_cast<unsigned char>(c));
      if (!request || request->kind != sim::Request::Kind::Write) continue;
      if (request->ParameterText() != parameter) continue;
      if (last >= 0) longest = std::max(longest, (entry.seconds - last) * 1000.0);
      last = entry.seconds;
    }
  }
  return longest;
}

void BM_WindowBlockedMidCoil(benchmark::State& state) {
  rig::StationOptions options;
  options.workers = true;
  options.testClock = false;
  options.pacing = true;
  options.rowTime = 600ms;
  ScratchStation scratch(options);
  if (!scratch.error.empty()) {
    state.SkipWithError(scratch.error.c_str());
    return;
  }
  rig::SimulatedStation& station = *scratch.station;
  station.controller->StartupTransfer();
  station.SetGrid(14);
  station.controller->StartDriveBeat();
  std::size_t winding = 0;
  for (auto _ : state) {
    station.controller->OnRunCoil("3", "1.5");
    station.controller->OnCycleStart();
    if (!RunWindowUntil(
            station, [&] { return station.program->Counters().rowsTaken >= 3; }, 60s)) {
      state.SkipWithError("the drive never started");
      return;
    }
    // The figure covers the coil from here: a second before the window hangs to its end.
    winding = station.TraceSize();
    const auto hangs = Clock::now() + 1s;
    RunWindowUntil(
        station, [&] { return Clock::now() >= hangs; }, 5s);
    // The window's thread hangs: no timer, no posted update.
    std::this_thread::sleep_for(2s);
    if (!RunWindowUntil(
            station, [&] { return station.history.CoilCount == 1; }, 60s)) {
      state.SkipWithError("the coil was never counted");
      return;
    }
  }
  const double gap = LongestGap(station.Trace(), winding, station.addresses[22]);
  const unsigned stale = station.program->Counters().staleRows;
  state.counters["longest_pulse_gap_ms"] = gap;
  state.counters["stale_rows"] = stale;
  std::printf("window blocked 2 s mid-coil: longest pulse gap %.1f ms, %u rows wound stale\n", gap,
              stale);
}
BENCHMARK(BM_WindowBlockedMidCoil)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace windrel::bench

BENCHMARK_MAIN();
