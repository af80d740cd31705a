// Save Coil and loading a coil of 50000 rows while the drive is silent: the operator window in
// worker mode on the simulator, RUN COIL done with "Large", then the drive stops answering, so
// the drive thread spends its time waiting out the reply time-outs of every poll (argument 1).
// The same with the drive answering (argument 0) shows what the actions cost without the line. Each
// figure is one operator action on the window's thread, from the press until the window could take
// the next touch: Save Coil (the typed name "Large", overwrite confirmed; the grid captured and
// the file written with fsync), and "Large" chosen in "Select Coil To Run" (the file read, the
// grid filled and drawn). Target: under 50 ms each, the longest of the run as much as the
// median. Between two actions the window runs its event loop for 230 ms, so that the actions
// fall at varying points of the drive ticks.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTableView>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "LinkHealth.h"
#include "OperatorControls.h"
#include "StationWindow.h"

namespace {

using namespace windrel;
using namespace windrel::bench;
using Clock = std::chrono::steady_clock;

StationWindow* station = nullptr;

void Report(benchmark::State& state, std::vector<double>& samples) {
  std::sort(samples.begin(), samples.end());
  state.counters["median_ms"] = samples[samples.size() / 2];
  state.counters["max_ms"] = samples.back();
  state.counters["messages"] = station->Questions().messages;
  // Still silent at the end: the drive thread was in its time-outs all along.
  state.counters["drive_silent"] =
      station->Window().StationLink.Health().state == LinkState::NoReply ? 1 : 0;
}

// Silent: every exchange from now on goes unanswered. Waits until the window's link says so.
bool SetDriveSilent(bool silent) {
  station->Simulator().Command(silent ? "fault silence 4000000000" : "fault clear");
  const LinkState wanted = silent ? LinkState::NoReply : LinkState::Connected;
  for (int i = 0; i < 200; ++i) {
    if (station->Window().StationLink.Health().state == wanted) return true;
    QTest::qWait(50);
  }
  return false;
}

template <typename Action>
void Measure(benchmark::State& state, Action action) {
  if (!SetDriveSilent(state.range(0) == 1)) {
    state.SkipWithError("the drive link did not change state");
    return;
  }
  std::vector<double> samples;
  for (auto _ : state) {
    QTest::qWait(230);
    const auto start = Clock::now();
    action();
    const std::chrono::duration<double> took = Clock::now() - start;
    state.SetIterationTime(took.count());
    samples.push_back(took.count() * 1e3);
  }
  Report(state, samples);
}

void SaveCoil(benchmark::State& state) {
  Measure(state, [] { station->Press(controls::SAVE_COIL); });
  if (station->Window().Grid.RowCount() != RECIPE_CAPACITY) state.SkipWithError("grid not full");
}
BENCHMARK(SaveCoil)->ArgName("silent")->Arg(1)->Arg(0)->Iterations(30)->UseManualTime()->Unit(
    benchmark::kMillisecond);

void LoadLargeCoil(benchmark::State& state) {
  auto* grid = qobject_cast<QTableView*>(station->Window().Controls().Find(controls::RECIPE_GRID));
  Measure(state, [grid] {
    station->ChooseCoil("Large");
    grid->viewport()->repaint();
  });
  if (station->Window().Grid.RowCount() != RECIPE_CAPACITY) state.SkipWithError("not loaded");
}
BENCHMARK(LoadLargeCoil)
    ->ArgName("silent")
    ->Arg(1)
    ->Arg(0)
    ->Iterations(30)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  auto rig =
      std::make_unique<StationWindow>(StationOptions{.workers = true, .modalMessages = false});
  station = rig.get();
  std::string why;
  if (!station->RunCoil("Large", &why)) {
    std::fprintf(stderr, "bench_station_recipe: RUN COIL: %s\n", why.c_str());
    return 2;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  rig.reset();
  return 0;
}
