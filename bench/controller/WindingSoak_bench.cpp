// The winding soak as a benchmark, in two modes.
//
// In real time: coils wound one after another in the worker mode on the simulator paced at
// 19200 baud 7E1, rows of one second, the drive timer at its 500 ms and the port trying a
// vanished device again once a second. Once on a clean line, once on a line that loses,
// refuses, garbles, cuts short or delays one exchange every two seconds and whose device goes
// away for a second in the middle of a coil. The operator presses RUN COIL and Cycle Start as
// soon as a coil is counted, and again when the machine did not start because the line lost
// one of their commands. Reports coils per hour of both lines beside each other, with what the
// faults cost. --coils=N sets the coils of each run (30).
//
// On the test clock (BM_FastSoak): the same station and operator, but the machine and the
// drive timer run on one clock that moves 500 ms a tick only once the tick's exchanges are
// done, and the line is unpaced. 1000 coils (--fast-coils=N), a fault on every 200th exchange
// and the device pulled for a simulated second in the middle of every 100th coil: hours of
// winding in minutes, to find the rare fault that a coil counted twice or a stale row needs.
//
// Exits non-zero when, in any mode that ran, a coil was not counted exactly once or a row was
// stale.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "FaultRotation.h"
#include "ScratchStation.h"
#include "WindingProgram.h"
#include "WindingTrace.h"

namespace {

using namespace windrel;
using bench::ScratchStation;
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
  bool tried = false;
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
  result.tried = true;
  ScratchStation station{{.workers = true,
                          .rowTime = ROW_TIME,
                          .testClock = false,
                          .pacing = true,
                          .followDevice = true}};
  if (!station.error.empty()) {
    std::fprintf(stderr, "station: %s\n", station.error.c_str());
    return result;
  }
  result.ran = true;
  station->SetGrid(ROWS);
  WindingController& controller = *station->controller;
  sim::WindingProgram& program = *station->program;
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
      station->ui.RunPending();
      if (faulty) {
        if (const auto fault = faults.Due(now)) station->simulator->InjectFault(*fault);
        if (coil == coilsPerRun / 2 && !result.vanished && program.Snapshot().currentRow >= 2) {
          station->simulator->Vanish(
              std::chrono::duration_cast<std::chrono::milliseconds>(ABSENCE));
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
    if (!runUntil([&] { return station->view.totalCoilCountText == counted; }, coil)) {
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

  result.coils = station->history.TotalCoilCount;
  result.hours = std::chrono::duration<double, std::ratio<3600>>(lastCounted - start).count();
  result.completed = program.Counters().coilsCompleted;
  result.staleRows = program.Counters().staleRows;
  result.faults = faults.Issued();
  result.messages = static_cast<int>(station->view.messages.size());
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

// The soak on the test clock: simulated time, real exchanges on an unpaced line.
constexpr int PULL_EVERY_COILS = 100;
constexpr std::size_t FAULT_EVERY_EXCHANGES = 200;
// The device is away this long in simulated time: two drive ticks, less than the queue's lead
// of three rows.
constexpr auto PULL_ABSENCE = 1s;
// Simulated time without a counted coil after which the run counts as hung.
constexpr auto FAST_COIL_GIVE_UP = std::chrono::minutes(10);

int fastCoils = 1000;

struct FastSoakResult {
  bool tried = false;
  std::string error;       // the station did not start, or the device did not come back
  int coils = 0;           // counted by the station
  unsigned started = 0;    // Cycle Start acted on by the drive
  unsigned completed = 0;  // finished by the drive
  unsigned staleRows = 0;
  std::size_t exchanges = 0;
  std::size_t faultsInjected = 0;
  unsigned faultsMet = 0;  // exchanges that failed at the station, whatever their fault
  int pulls = 0;
  int pressedAgain = 0;
  int messages = 0;
  bool hung = false;
  double wallSeconds = 0;
  double simulatedHours = 0;

  bool Sound() const {
    return error.empty() && !hung && coils == fastCoils &&
           started == static_cast<unsigned>(fastCoils) &&
           completed == static_cast<unsigned>(fastCoils) && staleRows == 0;
  }
};

FastSoakResult FastSoak() {
  FastSoakResult result;
  result.tried = true;
  const auto wallStart = Clock::now();
  // The port tries the device again at its first exchange after the device is back: the
  // absence is the simulated clock's, and an interval of real time would let it run on.
  ScratchStation station{{.workers = true,
                          .rowTime = ROW_TIME,
                          .testClock = true,
                          .pacing = false,
                          .followDevice = true,
                          .reopenInterval = 0ms}};
  if (!station.error.empty()) {
    result.error = station.error;
    return result;
  }
  rig::SimulatedStation& s = *station.station;
  sim::FaultRotation faults(0ms, Clock::now());
  // Called on the drive thread, so the fault strikes exactly the exchange it counts, whichever
  // job makes it.
  s.counting.beforeExchange = [&s, &faults](std::size_t exchange) {
    if (exchange % FAULT_EVERY_EXCHANGES == 0) s.simulator->InjectFault(faults.Next());
  };
  s.SetGrid(ROWS);
  WindingController& controller = *s.controller;
  sim::WindingProgram& program = *s.program;
  controller.StartupTransfer();
  const auto simulatedStart = s.clock.Now();

  auto pressed = s.clock.Now();
  const auto press = [&] {
    controller.OnRunCoil("3", "1.5");
    controller.OnCycleStart();
    pressed = s.clock.Now();
  };
  // The device goes away in the middle of the coil, stays away for PULL_ABSENCE of simulated
  // time while the station keeps ticking, and comes back as a new device behind the link.
  const auto pull = [&]() -> bool {
    const unsigned generation = s.simulator->DeviceGeneration();
    s.simulator->Vanish(std::chrono::hours(1));
    if (!s.simulator->WaitForAbsence(generation, s.PATIENCE)) return false;
    for (auto away = 0ms; away < PULL_ABSENCE; away += s.options.tickPeriod) {
      if (!s.Step()) return false;
    }
    s.simulator->Vanish(0ms);
    ++result.pulls;
    return s.simulator->WaitForDevice(generation + 1, s.PATIENCE);
  };

  for (int coil = 1; coil <= fastCoils && result.error.empty() && !result.hung; ++coil) {
    press();
    const std::string counted = std::to_string(coil);
    bool pulled = coil % PULL_EVERY_COILS != 0;
    const auto giveUp = s.clock.Now() + FAST_COIL_GIVE_UP;
    while (s.view.totalCoilCountText != counted) {
      if (s.clock.Now() > giveUp || !s.Step()) {
        result.hung = true;
        break;
      }
      if (!pulled && program.Snapshot().currentRow >= 2) {
        pulled = true;
        if (!pull()) result.error = "the device did not come back after it was pulled";
      }
      // The operator at the machine: it stands, its coil is not done, and nothing the station
      // does is on its way to it.
      if (program.Snapshot().phase == sim::WindingPhase::Idle &&
          program.Counters().coilsCompleted < static_cast<unsigned>(coil) &&
          controller.Queue().Idle() && s.clock.Now() - pressed > OPERATOR_PATIENCE) {
        press();
        ++result.pressedAgain;
      }
    }
  }
  // A while longer on the same line: nothing more is counted.
  for (int tick = 0; tick < 20 && !result.hung; ++tick) result.hung = !s.Step();
  controller.Shutdown();

  result.wallSeconds = std::chrono::duration<double>(Clock::now() - wallStart).count();
  result.simulatedHours =
      std::chrono::duration<double, std::ratio<3600>>(s.clock.Now() - simulatedStart).count();
  result.coils = s.history.TotalCoilCount;
  const sim::WindingCounters counters = program.Counters();
  result.completed = counters.coilsCompleted;
  result.staleRows = counters.staleRows;
  for (const sim::WindingEvent& event : program.Events()) {
    if (event.kind == sim::EVENT_COMMAND && event.command == sim::COMMAND_CYCLE_START &&
        event.acted) {
      ++result.started;
    }
  }
  result.exchanges = s.counting.exchanges;
  result.faultsInjected = faults.Issued();
  result.faultsMet = s.counting.FailedInAll();
  result.messages = static_cast<int>(s.view.messages.size());
  return result;
}

FastSoakResult fastSoak;

void BM_FastSoak(benchmark::State& state) {
  for (auto _ : state) fastSoak = FastSoak();
  const FastSoakResult& r = fastSoak;
  state.counters["coils_counted"] = r.coils;
  state.counters["coils_started"] = r.started;
  state.counters["coils_completed"] = r.completed;
  state.counters["rows_stale"] = r.staleRows;
  state.counters["faults_injected"] = static_cast<double>(r.faultsInjected);
  state.counters["faults_met"] = r.faultsMet;
  state.counters["device_pulls"] = r.pulls;
  state.counters["pressed_again"] = r.pressedAgain;
  state.counters["wall_s"] = r.wallSeconds;
  state.counters["simulated_h"] = r.simulatedHours;
  if (!r.error.empty()) state.SkipWithError(r.error.c_str());
}

BENCHMARK(BM_FastSoak)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

// Takes --coils=N and --fast-coils=N out of the arguments before the benchmark library sees them.
void TakeCoilsArguments(int& argc, char** argv) {
  int kept = 0;
  for (int i = 0; i < argc; ++i) {
    if (i > 0 && std::strncmp(argv[i], "--coils=", 8) == 0) {
      coilsPerRun = std::max(1, std::atoi(argv[i] + 8));
      continue;
    }
    if (i > 0 && std::strncmp(argv[i], "--fast-coils=", 13) == 0) {
      fastCoils = std::max(1, std::atoi(argv[i] + 13));
      continue;
    }
    argv[kept++] = argv[i];
  }
  argc = kept;
}

}  // namespace

int main(int argc, char** argv) {
  TakeCoilsArguments(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  bool sound = true;
  if (cleanLine.tried || faultyLine.tried) {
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
    sound = (!cleanLine.tried || cleanLine.Sound()) && (!faultyLine.tried || faultyLine.Sound());
  }
  if (fastSoak.tried) {
    const FastSoakResult& r = fastSoak;
    std::printf(
        "\nWinding soak on the test clock, worker mode, unpaced line, %d coils of %d rows of "
        "%lld s, a fault every %zu exchanges, the device pulled every %d coils:\n",
        fastCoils, ROWS, static_cast<long long>(std::chrono::seconds(ROW_TIME).count()),
        FAULT_EVERY_EXCHANGES, PULL_EVERY_COILS);
    if (!r.error.empty()) std::printf("%s\n", r.error.c_str());
    std::printf("coils counted / started / completed by the drive  %d / %u / %u\n", r.coils,
                r.started, r.completed);
    std::printf("rows wound stale                                  %u\n", r.staleRows);
    std::printf("exchanges, faults injected, faults met            %zu, %zu, %u\n", r.exchanges,
                r.faultsInjected, r.faultsMet);
    std::printf("device pulls, RUN COIL + Cycle Start again        %d, %d\n", r.pulls,
                r.pressedAgain);
    std::printf("messages to the operator                          %d\n", r.messages);
    std::printf("simulated winding, wall time                      %.2f h, %.0f s\n",
                r.simulatedHours, r.wallSeconds);
    sound = sound && r.Sound();
  }
  std::printf("%s\n", sound
                          ? "every coil counted exactly once, no row stale"
                          : "A COIL WAS NOT COUNTED EXACTLY ONCE, A ROW WAS STALE, OR A RUN HUNG");
  return sound ? 0 : 3;
}
