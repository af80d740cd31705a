// How quickly the operator window comes up, and shows a recipe of the largest size. Runs on the
// offscreen platform unless QT_QPA_PLATFORM says otherwise.
//   ProcessStartToRunning: windrel started as a process, until its window is up and answers a
//   second copy's request to show itself (which it reads in its event loop, after start-up)
//   WindowShown: construction, start-up and the window shown, within a running application
//   ShowLargestRecipe: a 50000-row recipe chosen in the coil list, loaded and drawn
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QLocalSocket>
#include <QTableView>
#include <QTest>
#include <csignal>
#include <filesystem>
#include <thread>

#include "ControlData.h"
#include "KorvaneDlg.h"
#include "NoQuestions.h"
#include "OperatorControls.h"
#include "OperatorQuestions.h"
#include "RegistryStore.h"
#include "SystemSetup.h"

extern char** environ;

namespace {

using namespace windrel;
using windrel::bench::NoQuestions;

// A settings store without a port, and a coil folder holding one recipe of 50000 rows.
struct Bench {
  Bench() {
    folder =
        std::filesystem::temp_directory_path() / ("windrel-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder / "coils");
    ::chmod(folder.c_str(), 0700);
    store = std::make_unique<RegistryStore>((folder / "registry.db").string());
    SystemSetup setup(store.get());
    setup.TraverseMaxPos = 12.5f;
    setup.MaxNumCoils = 8;
    setup.MaxTension = 100;
    setup.ComPortSetting = 5;
    (void)setup.SetSaveCoilPath((folder / "coils").string() + "/");  // a short path always fits
    SetDefaultNames(setup.ControlData);
    setup.SaveSettings();
    CoilRecipe recipe;
    recipe.NumCoils = 8;
    recipe.NumRows = RECIPE_CAPACITY;
    for (int i = 0; i < RECIPE_CAPACITY; ++i) {
      recipe.RowData[i] = {static_cast<float>(i), 0.0125f, 450.0f, 80.0f, 1.25f};
    }
    recipe.SaveAs(setup.CoilPathText(), "Largest");
  }
  ~Bench() { std::filesystem::remove_all(folder); }

  std::filesystem::path folder;
  std::unique_ptr<RegistryStore> store;
  NoQuestions questions;
};

Bench& TheBench() {
  static Bench bench;
  return bench;
}

void WindowShown(benchmark::State& state) {
  Bench& bench = TheBench();
  for (auto _ : state) {
    CWinderDlg window(*bench.store, bench.questions);
    window.OnInitDialog();
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) state.SkipWithError("window not shown");
    state.PauseTiming();
    window.OnDestroy();
    state.ResumeTiming();
  }
}
BENCHMARK(WindowShown)->Unit(benchmark::kMillisecond);

void ShowLargestRecipe(benchmark::State& state) {
  Bench& bench = TheBench();
  CWinderDlg window(*bench.store, bench.questions);
  window.OnInitDialog();
  window.show();
  if (!QTest::qWaitForWindowExposed(&window)) state.SkipWithError("window not shown");
  auto* list = qobject_cast<QComboBox*>(window.Controls().Find(controls::COIL_LIST));
  auto* grid = qobject_cast<QTableView*>(window.Controls().Find(controls::RECIPE_GRID));
  for (auto _ : state) {
    list->setCurrentIndex(0);
    window.OnSelectCoil();
    grid->viewport()->repaint();
    if (window.Grid.RowCount() != RECIPE_CAPACITY) state.SkipWithError("recipe not shown");
  }
  window.OnDestroy();
}
BENCHMARK(ShowLargestRecipe)->Unit(benchmark::kMillisecond);

void ProcessStartToRunning(benchmark::State& state) {
  Bench& bench = TheBench();
  const std::string program = std::string(WINDREL_BINARY_DIR) + "/app/windrel";
  const std::filesystem::path socket = bench.folder / "KRM Windrel";
  ::setenv("WINDREL_REGISTRY", (bench.folder / "registry.db").c_str(), 1);
  ::setenv("XDG_RUNTIME_DIR", bench.folder.c_str(), 1);
  for (auto _ : state) {
    pid_t pid = -1;
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    if (::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) {
      state.SkipWithError("windrel did not start");
      break;
    }
    // The request is read, and the line closed, once the window runs its event loop.
    for (bool answered = false; !answered;) {
      QLocalSocket asking;
      asking.connectToServer(QString::fromStdString(socket.string()));
      if (asking.waitForConnected(100)) {
        asking.write("show\n");
        answered = asking.waitForDisconnected(5000);
      } else {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
    }
    state.PauseTiming();
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
    std::filesystem::remove(socket);
    state.ResumeTiming();
  }
}
BENCHMARK(ProcessStartToRunning)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
