// The winding soak as a benchmark: coils wound one after another in the worker mode on the
// simulator paced at 19200 baud 7E1, rows of one second, the drive timer at its 500 ms and the
// port trying a vanished device again once a second. Once on a clean line, once on a line that
// loses, refuses, garbles, cuts short or delays one exchange every two seconds and whose device
// goes away for a second in the middle of a coil. The operator presses RUN COIL and Cycle Start
// as soon as a coil is counted, and again when the machine did not start because the line lost
// one of their commands.
//
// Reports coils per hour of both lines beside each other, with what the faults cost: commands
// pressed again, coils counted twice or never, rows wound stale. Exits non-zero when a coil was
// not counted exactly once or a row was stale. --coils=N sets the coils of each run (30).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "BenchStation.h"
#include "FaultRotation.h"
#include "WindingProgram.h"

namespace {

using namespace windrel;
using bench::BenchStation;
using bench::BenchStationOptions;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int ROWS = 6;
constexpr auto ROW_TIME = 1s;
constexpr auto TICK_PERIOD = std::chrono::milliseconds(DRIVE_TIMER_INTERVAL);
constexpr auto FAULT_PERIOD = 2s;
constexpr auto ABSENCE = 1s;
// How long the operator looks at a machine that stands before pressing again.
constexpr auto OPERATOR_PATIENCE = 3s;
// A coil that takes longer than this counts as a hang.
constexpr auto COIL_GIVE_UP = 120s;

int coilsPerRun = 30;

struct SoakResult {
  bool ran = false;
  int coils = 0;           // counted by the station
  unsigned completed = 0;  // finished by the drive
  unsigned staleRows = 0;
  double hours = 0;
  std::size_t faults = 0;
  bool vanished = false;
  int pressedAgain = 0;
  int messages = 0;
  bool hung = false;

  double CoilsPerHour() const { return hours > 0 ? coils / hours : 0; }
  // What a coil took beyond the time its rows wind.
  double SecondsBeyondRows() const {
    return coils > 0
               ? hours * 3600.0 / coils - ROWS * std::chrono::duration<double>(ROW_TIME).count()
               : 0;
  }
  bool Sound() const {
    return ran && !hung && coils == coilsPerRun && completed == static_cast<unsigned>(coils) &&
           staleRows == 0;
  }
};

SoakResult Soak(bool faulty) {
  SoakResult result;
  BenchStation station{
      BenchStationOptions{.rowTime = ROW_TIME, .workers = true, .followDevice = true, .coils = 4}};
  if (!station.error.empty()) {
    std::fprintf(stderr, "station: %s\n", station.error.c_str());
    return result;
  }
  result.ran = true;
  station.SetGrid(ROWS);
  WindingController& controller = *station.controller;
  sim::WindingProgram& program = *station.program;
  controller.StartupTransfer();

  const auto start = Clock::now();
  sim::FaultRotation faults(std::chrono::duration_cast<std::chrono::milliseconds>(FAULT_PERIOD),
                            start);
  auto nextTick = start;
  auto pressed = start;
  const auto press = [&] {
    controller.OnRunCoil("3", "1.5");
    controller.OnCycleStart();
    pressed = Clock::now();
  };
  // Plays the window until `done`; false after COIL_GIVE_UP.
  const auto runUntil = [&](const auto& done, int coil) {
    const auto giveUp = Clock::now() + COIL_GIVE_UP;
    while (!done()) {
      const auto now = Clock::now();
      if (now > giveUp) return false;
      if (now >= nextTick) {
        controller.OnDriveTimer();
        nextTick += TICK_PERIOD;
        if (nextTick < now) nextTick = now + TICK_PERIOD;
      }
      station.ui.RunPending();
      if (faulty) {
        if (const auto fault = faults.Due(now)) station.simulator->InjectFault(*fault);
        if (coil == coilsPerRun / 2 && !result.vanished && program.Snapshot().currentRow >= 2) {
          station.simulator->Vanish(std::chrono::duration_cast<std::chrono::milliseconds>(ABSENCE));
          result.vanished = true;
        }
      }
      if (coil > 0 && program.Snapshot().phase == sim::WindingPhase::Idle &&
          program.Counters().coilsCompleted < static_cast<unsigned>(coil) &&
          controller.Queue().Idle() && now - pressed > OPERATOR_PATIENCE) {
        press();
        ++result.pressedAgain;
      }
      std::this_thread::sleep_for(2ms);
    }
    return true;
  };

  Clock::time_point lastCounted = start;
  for (int coil = 1; coil <= coilsPerRun; ++coil) {
    press();
    const std::string counted = std::to_string(coil);
    if (!runUntil([&] { return station.view.totalCoils == counted; }, coil)) {
      result.hung = true;
      break;
    }
    lastCounted = Clock::now();
    result.coils = coil;
  }
  // A while longer on the same line: nothing more is counted.
  const auto settled = Clock::now() + 5s;
  runUntil([&] { return Clock::now() > settled; }, 0);
  controller.Shutdown();

  result.coils = station.history.TotalCoilCount;
  result.hours = std::chrono::duration<double, std::ratio<3600>>(lastCounted - start).count();
  result.completed = program.Counters().coilsCompleted;
  result.staleRows = program.Counters().staleRows;
  result.faults = faults.Issued();
  result.messages = station.view.messages;
  return result;
}

SoakResult cleanLine;
SoakResult faultyLine;

void Report(benchmark::State& state, const SoakResult& r) {
  state.counters["coils_per_hour"] = r.CoilsPerHour();
  state.counters["coils"] = r.coils;
  state.counters["drive_completions"] = r.completed;
  state.counters["stale_rows"] = r.staleRows;
  state.counters["faults"] = static_cast<double>(r.faults);
  state.counters["pressed_again"] = r.pressedAgain;
  if (!r.ran) state.SkipWithError("the station did not start");
}

void BM_SoakCleanLine(benchmark::State& state) {
  for (auto _ : state) cleanLine = Soak(false);
  Report(state, cleanLine);
}

void BM_SoakFaultyLine(benchmark::State& state) {
  for (auto _ : state) faultyLine = Soak(true);
  Report(state, faultyLine);
}

BENCHMARK(BM_SoakCleanLine)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_SoakFaultyLine)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

// Takes --coils=N out of the arguments before the benchmark library sees them.
void TakeCoilsArgument(int& argc, char** argv) {
  int kept = 0;
  for (int i = 0; i < argc; ++i) {
    if (i > 0 && std::strncmp(argv[i], "--coils=", 8) == 0) {
      coilsPerRun = std::max(1, std::atoi(argv[i] + 8));
      continue;
    }
    argv[kept++] = argv[i];
  }
  argc = kept;
}

}  // namespace

int main(int argc, char** argv) {
  TakeCoilsArgument(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  std::printf(
      "\nWinding soak, worker mode, simulator paced at 19200 baud 7E1, %d coils of %d rows of "
      "%lld s, drive timer %d ms:\n",
      coilsPerRun, ROWS, static_cast<long long>(std::chrono::seconds(ROW_TIME).count()),
      DRIVE_TIMER_INTERVAL);
  std::printf("%-34s %12s %12s\n", "", "clean line", "faulty line");
  const auto row = [](const char* name, double clean, double faulty, const char* format) {
    char a[32], b[32];
    std::snprintf(a, sizeof a, format, clean);
    std::snprintf(b, sizeof b, format, faulty);
    std::printf("%-34s %12s %12s\n", name, a, b);
  };
  row("coils per hour", cleanLine.CoilsPerHour(), faultyLine.CoilsPerHour(), "%.0f");
  row("seconds a coil took beyond its rows", cleanLine.SecondsBeyondRows(),
      faultyLine.SecondsBeyondRows(), "%.2f");
  row("coils counted", cleanLine.coils, faultyLine.coils, "%.0f");
  row("coils the drive completed", cleanLine.completed, faultyLine.completed, "%.0f");
  row("rows wound stale", cleanLine.staleRows, faultyLine.staleRows, "%.0f");
  row("faults injected", static_cast<double>(cleanLine.faults),
      static_cast<double>(faultyLine.faults), "%.0f");
  row("device gone mid-coil", cleanLine.vanished, faultyLine.vanished, "%.0f");
  row("RUN COIL + Cycle Start again", cleanLine.pressedAgain, faultyLine.pressedAgain, "%.0f");
  row("messages to the operator", cleanLine.messages, faultyLine.messages, "%.0f");
  const bool sound = cleanLine.Sound() && faultyLine.Sound();
  std::printf("%s\n", sound
                          ? "every coil counted exactly once, no row stale"
                          : "A COIL WAS NOT COUNTED EXACTLY ONCE, A ROW WAS STALE, OR A RUN HUNG");
  return sound ? 0 : 3;
}
