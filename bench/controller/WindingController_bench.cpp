// The winding controller in inline mode against the simulator, with the line paced at 19200
// baud 7E1, no reply delay and no talk delay. Each figure stands beside the wire time of the
// frames it put on the line (10 bits a character), counted from the simulator's trace of the
// same run:
//   - one drive tick with polling on (controls 1 to 5, error register, current row, one
//     streamed row, program pulse, "71.65"): target at most 40 % of the 500 ms period;
//   - RUN COIL with 8 coils and 9 rows: target within 1.2 x its wire time;
//   - the fastest row rate of the winding program that the streaming follows, with the drive
//     timer at its 500 ms period, without a stale row: target at least 4 rows a second.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "CDriveController.h"
#include "CSerialPort.h"
#include "CoilRecipe.h"
#include "DriveControllerLink.h"
#include "DriveSimulator.h"
#include "GridRows.h"
#include "LineTiming.h"
#include "ProductionHistory.h"
#include "RegistryStore.h"
#include "SystemSetup.h"
#include "WindingController.h"
#include "WindingProgram.h"
#include "WindingRegisters.h"

namespace {

using namespace windrel;
using Clock = std::chrono::steady_clock;
using Milliseconds = std::chrono::duration<double, std::milli>;

constexpr double TICK_PERIOD_MS = 500.0;
constexpr double TICK_TARGET_MS = 0.4 * TICK_PERIOD_MS;
constexpr double RUN_COIL_FACTOR = 1.2;
constexpr double ROW_RATE_TARGET = 4.0;

// The tension list runs from 03.01 to 03.08: eight coils.
std::array<std::string, ASSOCIATION_COUNT> Addresses() {
  return {"02.01", "02.02", "02.03", "02.04", "02.05", "02.06", "02.07", "02.08", "", "",
          "02.11", "02.12", "02.13", "03.01", "02.15", "02.16", "02.17", "02.18", "", "",
          "02.20", "02.21", "02.22", "02.23", "03.08", "04.90", "05.09", "02.27"};
}

class QuietView : public WindingView, public MessageSink {
 public:
  void ShowLiveField(LiveField, const std::string&) override {}
  void MoveTraverseSlider(int) override {}
  void ShowArrows(ArrowVisibility) override {}
  void SelectGridRow(int) override {}
  void ApplyButtons(std::span<const ButtonChange>) override {}
  void SetRecipeEditable(int) override {}
  void ShowCounters(const std::string&, const std::string& total) override { totalCoils = total; }
  void ShowCoilStart(const std::string&) override {}
  void ShowMode(std::string_view, bool) override {}
  void ShowJogCounter(int, const std::string&) override {}
  void ShowStatus(const StatusTexts&) override {}
  void HistoryNotSaved(const std::string& reason) override {
    std::fprintf(stderr, "counters not saved: %s\n", reason.c_str());
  }
  MessageSink& Messages() override { return *this; }
  void ShowMessage(const std::string& text) override {
    std::fprintf(stderr, "message: %s\n", text.c_str());
  }
  std::string totalCoils = "0";
};

// Inline mode posts nothing; kept for the controller's sake.
class NoPosts : public UiSink {
 public:
  void Post(Update) override {}
};

// Counts the exchanges the station puts on the line, so the trace is read once complete.
class CountingLink final : public DriveLink {
 public:
  explicit CountingLink(DriveLink& link) : link_(link) {}
  LinkResult Read(std::string_view a, std::string_view p, unsigned char* d, unsigned s) override {
    ++exchanges;
    return link_.Read(a, p, d, s);
  }
  LinkResult Write(std::string_view a, std::string_view p, std::string_view v) override {
    ++exchanges;
    return link_.Write(a, p, v);
  }
  void Flush() override { link_.Flush(); }
  std::atomic<std::size_t> exchanges{0};

 private:
  DriveLink& link_;
};

std::string MakeTempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "windrel-bench-XXXXXX").string();
  const char* made = mkdtemp(pattern.data());
  return made ? std::string(made) : std::string();
}

// A station in inline mode on a paced simulator, with or without the winding program.
struct Station {
  explicit Station(std::optional<std::chrono::milliseconds> rowTime = std::nullopt)
      : folder(MakeTempFolder()), store(folder + "/registry.db"), setup(&store) {
    const auto addresses = Addresses();
    sim::SimulatorOptions options;  // paced, no reply delay
    if (rowTime) {
      sim::WindingRegisters registers;
      if (const Status resolved = sim::ResolveWindingRegisters(addresses, registers); !resolved) {
        error = resolved.Reason();
        return;
      }
      sim::WindingOptions winding;
      winding.rowTime = *rowTime;
      program = std::make_shared<sim::WindingProgram>(registers, winding);
      options.program = program;
    }
    simulator = std::make_unique<sim::DriveSimulator>(options);
    if (!simulator->Start(&error)) return;
    if (!port.OpenCom(simulator->DevicePath().c_str())) {
      error = port.LastError();
      return;
    }
    driveController.TalkDelay = 0;
    for (std::size_t i = 0; i < addresses.size(); ++i) {
      setup.ControlData.SetRegister(i, addresses[i]);
    }
    setup.ControlDataLoaded = 1;
    setup.MultithreadState = 0;
    setup.TraverseMaxPos = 12.0f;
    recipe.NumCoils = 8;
    for (int coil = 0; coil < 8; ++coil) recipe.Tension[coil] = 20 + coil;
    recipe.Direction = 1;
    controller = std::make_unique<WindingController>(
        WindingParts{setup, recipe, grid, counting, history, store}, view, ui);
  }
  ~Station() {
    if (controller) controller->Shutdown();
    controller.reset();
    port.CloseCom();
    if (simulator) simulator->Stop();
    std::error_code ignored;
    if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
  }

  void SetGrid(int rows) {
    grid.DeleteAllRows();
    for (int r = 0; r < rows; ++r) {
      grid.InsertRow(r);
      grid.WriteRow(r, RecipeRow{10.0f * static_cast<float>(r + 1), 0.0125f, 600.0f, 5.0f, 0.0f});
    }
  }

  // Characters on the line from trace entry `from` on, once every exchange made is in it.
  std::size_t WireCharacters(std::size_t from) {
    simulator->WaitForTrace(counting.exchanges, std::chrono::seconds(10));
    const std::vector<sim::TraceEntry> trace = simulator->Trace();
    std::size_t characters = 0;
    for (std::size_t i = from; i < trace.size(); ++i) {
      characters += trace[i].request.size() + trace[i].reply.size();
    }
    return characters;
  }
  std::size_t TraceSize() {
    simulator->WaitForTrace(counting.exchanges, std::chrono::seconds(10));
    return simulator->Trace().size();
  }

  std::string error;
  std::string folder;
  RegistryStore store;
  SystemSetup setup;
  CoilRecipe recipe;
  GridRows grid;
  History history;
  std::shared_ptr<sim::WindingProgram> program;
  std::unique_ptr<sim::DriveSimulator> simulator;
  CSerialPort port;
  CDriveController driveController{&port};
  DriveControllerLink link{driveController, port};
  CountingLink counting{link};
  QuietView view;
  NoPosts ui;
  std::unique_ptr<WindingController> controller;
};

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
Samples runCoilSamples;
double fastestRowRate = 0;
double rowRateTickMs = 0;
double rowRateTickWireMs = 0;

void BM_InlineDriveTick(benchmark::State& state) {
  Station station;
  if (!station.error.empty()) {
    state.SkipWithError(station.error.c_str());
    return;
  }
  const sim::ParameterId currentRow{2, 27};
  station.simulator->SetValue({2, 1}, "+6000");
  station.simulator->SetValue({2, 4}, "+2500");
  station.simulator->SetValue({2, 5}, "-1250");
  station.SetGrid(2000);
  station.controller->StartupTransfer();
  station.controller->OnRunCoil("3", "1.5");
  int row = 0;
  for (auto _ : state) {
    // The drive moved on by one row since the last tick, so this tick streams one.
    state.PauseTiming();
    station.simulator->SetValue(currentRow, "+" + std::to_string(++row));
    const std::size_t from = station.TraceSize();
    state.ResumeTiming();
    const auto start = Clock::now();
    station.controller->OnDriveTimer();
    const double ms = Milliseconds(Clock::now() - start).count();
    state.PauseTiming();
    tickSamples.ms.push_back(ms);
    tickSamples.wireMs.push_back(WireMilliseconds(station.WireCharacters(from)));
    state.ResumeTiming();
  }
  state.counters["median_ms"] = tickSamples.MedianMs();
  state.counters["wire_ms"] = tickSamples.MedianWireMs();
  state.counters["target_ms"] = TICK_TARGET_MS;
}

void BM_InlineRunCoil(benchmark::State& state) {
  Station station;
  if (!station.error.empty()) {
    state.SkipWithError(station.error.c_str());
    return;
  }
  station.SetGrid(9);
  station.controller->StartupTransfer();
  for (auto _ : state) {
    const std::size_t from = station.TraceSize();
    const auto start = Clock::now();
    station.controller->OnRunCoil("3", "1.5");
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
  Station station{std::chrono::milliseconds(rowMs)};
  if (!station.error.empty()) return run;
  station.SetGrid(rows);
  station.controller->StartupTransfer();
  station.controller->OnRunCoil("3", "1.5");
  station.controller->OnCycleStart();
  const auto giveUp = Clock::now() + std::chrono::seconds(60);
  while (station.view.totalCoils != "1" && Clock::now() < giveUp) {
    const auto start = Clock::now();
    const std::size_t from = station.TraceSize();
    station.controller->OnDriveTimer();
    run.ticks.ms.push_back(Milliseconds(Clock::now() - start).count());
    run.ticks.wireMs.push_back(WireMilliseconds(station.WireCharacters(from)));
    std::this_thread::sleep_until(start + std::chrono::milliseconds(500));
  }
  run.counted = station.view.totalCoils == "1";
  run.staleRows = station.program->Counters().staleRows;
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
