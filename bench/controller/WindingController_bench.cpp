// The winding controller in inline mode against the simulator, with the line paced at 19200
// baud 7E1, no reply delay and no talk delay. Each figure stands beside the wire time of the
// frames it put on the line (10 bits a character), counted from the simulator's trace of the
// same run:
//   - one drive tick with polling on (controls 1 to 5, error register, current row, one
//     streamed row, program pulse, "71.65"): target at most 40 % of the 500 ms period; and the
//     same with the plant link on and its broker away: target the same as with it off;
//   - RUN COIL with 8 coils and 9 rows: target within 1.2 x its wire time;
//   - the fastest row rate of the winding program that the streaming follows, with the drive
//     timer at its 500 ms period, without a stale row: target at least 4 rows a second.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include "DriveSimulator.h"
#include "DriveValueText.h"
#include "LineTiming.h"
#include "PlantJournalTap.h"
#include "PlantLink.h"
#include "ScratchStation.h"

namespace {

using namespace windrel;
using bench::ScratchStation;
using Clock = std::chrono::steady_clock;
using Milliseconds = std::chrono::duration<double, std::milli>;

constexpr double TICK_PERIOD_MS = 500.0;
constexpr double TICK_TARGET_MS = 0.4 * TICK_PERIOD_MS;
constexpr double RUN_COIL_FACTOR = 1.2;
constexpr double ROW_RATE_TARGET = 4.0;

double WireMilliseconds(std::size_t characters) {
  return Milliseconds(sim::WireTime(characters)).count();
}

struct Samples {
  std::vector<double> ms;
  std::vector<double> wireMs;
  double Median(std::vector<double> values) const {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
  }
  double MedianMs() const { return Median(ms); }
  double MedianWireMs() const { return Median(wireMs); }
};

Samples tickSamples;
Samples plantAwayTickSamples;
Samples runCoilSamples;
double fastestRowRate = 0;
double rowRateTickMs = 0;
double rowRateTickWireMs = 0;

// The drive without its winding program (it only holds parameters), a paced line, 8 coils,
// inline, in real time.
rig::StationOptions PacedLine() {
  return {.rowTime = std::nullopt, .testClock = false, .pacing = true, .coils = 8};
}

// A loopback port nothing listens on just now.
int ClosedLoopbackPort() {
  const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  int port = 0;
  if (::bind(probe, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
      ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &size) == 0) {
    port = ntohs(address.sin_port);
  }
  ::close(probe);
  return port;
}

// The plant link on, its broker away: every poll's sample passes by it on its way to the
// journal, and the window's state is handed to it at every tick, while its network thread
// tries and fails to connect.
struct PlantAway {
  journal::NoJournal journal;
  plant::PlantJournalTap tap{journal};
  std::shared_ptr<plant::PlantLink> link;
  std::string error;

  PlantAway() {
    plant::PlantLinkOptions options;
    const std::string url = "mqtt://127.0.0.1:" + std::to_string(ClosedLoopbackPort());
    if (const Status parsed = plant::ParseBrokerUrl(url, options.broker); !parsed) {
      error = parsed.Reason();
      return;
    }
    options.stationId = "bench";
    options.journalPath =
        (std::filesystem::temp_directory_path() / "windrel-bench-no-journal.db").string();
    options.journal = &journal;
    link = std::make_shared<plant::PlantLink>(std::move(options));
    if (const Status started = link->Start(); !started) error = started.Reason();
    tap.SetLink(link);
  }
  ~PlantAway() {
    tap.SetLink(nullptr);
    if (link) link->Stop();
  }
};

// One drive tick; with `plant` the plant link is on and its broker away.
void DriveTicks(benchmark::State& state, Samples& samples, PlantAway* plant) {
  rig::StationOptions options = PacedLine();
  if (plant) options.journal = &plant->tap;
  ScratchStation station{options};
  if (!station.error.empty()) {
    state.SkipWithError(station.error.c_str());
    return;
  }
  const sim::ParameterId currentRow{2, 27};
  station->simulator->SetValue({2, 1}, "+6000");
  station->simulator->SetValue({2, 4}, "+2500");
  station->simulator->SetValue({2, 5}, "-1250");
  station->SetGrid(2000);
  station->controller->StartupTransfer();
  station->controller->OnRunCoil("3", "1.5");
  int row = 0;
  for (auto _ : state) {
    // The drive moved on by one row since the last tick, so this tick streams one.
    state.PauseTiming();
    station->simulator->SetValue(currentRow, SignedText(++row));
    const std::size_t from = station->TraceSize();
    state.ResumeTiming();
    const auto start = Clock::now();
    station->controller->OnDriveTimer();
    if (plant) {
      plant::StationState overview;
      overview.winding = true;
      overview.row = row;
      overview.cycle = "running";
      plant->link->UpdateState(overview);
    }
    const double ms = Milliseconds(Clock::now() - start).count();
    state.PauseTiming();
    samples.ms.push_back(ms);
    samples.wireMs.push_back(WireMilliseconds(station.WireCharacters(from)));
    state.ResumeTiming();
  }
  state.counters["median_ms"] = samples.MedianMs();
  state.counters["wire_ms"] = samples.MedianWireMs();
  state.counters["target_ms"] = TICK_TARGET_MS;
}

void BM_InlineDriveTick(benchmark::State& state) {
  DriveTicks(state, tickSamples, nullptr);
}

void BM_InlineDriveTickPlantAway(benchmark::State& state) {
  PlantAway plant;
  if (!plant.error.empty()) {
    state.SkipWithError(plant.error.c_str());
    return;
  }
  DriveTicks(state, plantAwayTickSamples, &plant);
  state.counters["plant_off_median_ms"] = tickSamples.MedianMs();
}

void BM_InlineRunCoil(benchmark::State& state) {
  ScratchStation station{PacedLine()};
  if (!station.error.empty()) {
    state.SkipWithError(station.error.c_str());
    return;
  }
  station->SetGrid(9);
  station->controller->StartupTransfer();
  for (auto _ : state) {
    const std::size_t from = station->TraceSize();
    const auto start = Clock::now();
    station->controller->OnRunCoil("3", "1.5");
    const double ms = Milliseconds(Clock::now() - start).count();
    state.PauseTiming();
    runCoilSamples.ms.push_back(ms);
    runCoilSamples.wireMs.push_back(WireMilliseconds(station.WireCharacters(from)));
    state.ResumeTiming();
  }
  state.counters["median_ms"] = runCoilSamples.MedianMs();
  state.counters["wire_ms"] = runCoilSamples.MedianWireMs();
  state.counters["target_ms"] = RUN_COIL_FACTOR * runCoilSamples.MedianWireMs();
}

struct CoilRun {
  bool counted = false;
  unsigned staleRows = 0;
  Samples ticks;
};

// One coil of `rows` rows at `rowMs` a row, the drive timer playing every 500 ms (a tick that
// overruns its period delays the next, as a window timer does).
CoilRun WindOneCoil(int rows, int rowMs) {
  CoilRun run;
  rig::StationOptions options = PacedLine();
  options.rowTime = std::chrono::milliseconds(rowMs);
  ScratchStation station{options};
  if (!station.error.empty()) return run;
  station->SetGrid(rows);
  station->controller->StartupTransfer();
  station->controller->OnRunCoil("3", "1.5");
  station->controller->OnCycleStart();
  const auto giveUp = Clock::now() + std::chrono::seconds(60);
  while (station->view.totalCoilCountText != "1" && Clock::now() < giveUp) {
    const auto start = Clock::now();
    const std::size_t from = station->TraceSize();
    station->controller->OnDriveTimer();
    run.ticks.ms.push_back(Milliseconds(Clock::now() - start).count());
    run.ticks.wireMs.push_back(WireMilliseconds(station.WireCharacters(from)));
    std::this_thread::sleep_until(start + std::chrono::milliseconds(500));
  }
  run.counted = station->view.totalCoilCountText == "1";
  run.staleRows = station->program->Counters().staleRows;
  return run;
}

void BM_FastestStreamedRowRate(benchmark::State& state) {
  constexpr int ROWS = 16;
  for (auto _ : state) {
    fastestRowRate = 0;
    for (double rate : {2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0, 10.0, 12.0}) {
      const CoilRun run = WindOneCoil(ROWS, static_cast<int>(1000.0 / rate));
      std::printf("  %5.1f rows/s: %s, %u stale rows, tick median %.1f ms (wire %.1f ms)\n", rate,
                  run.counted ? "coil counted" : "coil NOT counted", run.staleRows,
                  run.ticks.MedianMs(), run.ticks.MedianWireMs());
      if (!run.counted || run.staleRows > 0) break;
      fastestRowRate = rate;
      rowRateTickMs = run.ticks.MedianMs();
      rowRateTickWireMs = run.ticks.MedianWireMs();
    }
  }
  state.counters["rows_per_s"] = fastestRowRate;
  state.counters["target_rows_per_s"] = ROW_RATE_TARGET;
}

BENCHMARK(BM_InlineDriveTick)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(40);
BENCHMARK(BM_InlineDriveTickPlantAway)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(40);
BENCHMARK(BM_InlineRunCoil)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_FastestStreamedRowRate)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

const char* Verdict(bool meets) {
  return meets ? "MEETS target" : "MISSES target";
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  std::printf("\nWinding controller, inline, simulator paced at 19200 baud 7E1, no delays:\n");
  const bool tickMeets = !tickSamples.ms.empty() && tickSamples.MedianMs() <= TICK_TARGET_MS;
  std::printf("drive tick  median %7.1f ms  wire %7.1f ms  target <= %.0f ms (40%% of %.0f)  %s\n",
              tickSamples.MedianMs(), tickSamples.MedianWireMs(), TICK_TARGET_MS, TICK_PERIOD_MS,
              Verdict(tickMeets));
  const double runCoilTarget = RUN_COIL_FACTOR * runCoilSamples.MedianWireMs();
  const bool runCoilMeets =
      !runCoilSamples.ms.empty() && runCoilSamples.MedianMs() <= runCoilTarget;
  std::printf("RUN COIL    median %7.1f ms  wire %7.1f ms  target <= %.1f ms (1.2 x wire)  %s\n",
              runCoilSamples.MedianMs(), runCoilSamples.MedianWireMs(), runCoilTarget,
              Verdict(runCoilMeets));
  const bool rateMeets = fastestRowRate >= ROW_RATE_TARGET;
  std::printf(
      "row rate    %5.1f rows/s without a stale row (tick median %.1f ms, wire %.1f ms)  "
      "target >= %.0f rows/s  %s\n",
      fastestRowRate, rowRateTickMs, rowRateTickWireMs, ROW_RATE_TARGET, Verdict(rateMeets));
  return tickMeets && runCoilMeets && rateMeets ? 0 : 3;
}
