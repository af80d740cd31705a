// How long the operator window's thread is held while RUN COIL hands a recipe to the drive: the
// window on the simulated drive, paced at 19200 baud with no reply delay and no talk delay, its
// own timers running (the drive tick every 500 ms, the arrows every 750 ms). A timer of 1 ms on
// the window's thread notes the largest gap between its ticks from just before Set Direction
// and RUN COIL are pressed until the drive has the data-ready "+1", the last write of the
// transfer. That gap is the longest a touch could have waited.
//   LongestBlockDuringRunCoil/1: "Use Multithreading" on (the transfer on a worker): target
//   under 20 ms
//   LongestBlockDuringRunCoil/0: inline, for comparison: the whole transfer blocks the window
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <filesystem>
#include <memory>

#include "Associations.h"
#include "ControlData.h"
#include "DriveSimulator.h"
#include "KorvaneDlg.h"
#include "OperatorControls.h"
#include "OperatorQuestions.h"
#include "RegistryStore.h"
#include "SystemSetup.h"
#include "WindingProgram.h"
#include "WindingRegisters.h"

namespace {

using namespace windrel;

// The demo machine's associations: data ready (control 17) is 02.17.
const std::array<std::string, ASSOCIATION_COUNT> STATION_ADDRESSES = {
    "02.01", "02.02", "02.03", "02.04", "02.05", "02.06", "02.07", "02.08", "", "",
    "02.11", "02.12", "02.13", "03.01", "02.15", "02.16", "02.17", "02.18", "", "",
    "02.21", "02.22", "02.23", "02.24", "03.08", "04.01", "04.20", "02.27"};
const sim::ParameterId DATA_READY_PARAMETER{2, 17};

class NoQuestions : public OperatorQuestions {
 public:
  std::string GetKeyboardText(const KeyboardRequest&) override { return {}; }
  int EditRow(const std::string&, RecipeRow&, const std::array<std::string, 5>&) override {
    return 0;
  }
  void ShowMessage(const std::string&) override { ++messages; }
  void MessageBox(const std::string&, const std::string&) override { ++messages; }
  bool AskYesNo(const std::string&, const std::string&) override { return false; }
  std::string GetSaveFileName(const std::string&, const std::string&) override { return {}; }
  std::string GetOpenFileName(const std::string&) override { return {}; }
  std::string GetFolderName(const std::string&, const std::string&) override { return {}; }
  void Beep() override {}
  int messages = 0;
};

// The winding program, counting the data-ready writes that end each transfer.
class CountingProgram final : public sim::ForwardingProgram {
 public:
  using ForwardingProgram::ForwardingProgram;
  void OnWrite(sim::ParameterTable& table, sim::ParameterId id) override {
    ForwardingProgram::OnWrite(table, id);
    if (id == DATA_READY_PARAMETER) ++dataReady;
  }
  std::atomic<int> dataReady{0};
};

// A station on the paced simulator with a recipe of 8 coils and 9 rows in its coil list.
struct Rig {
  explicit Rig(bool workers) {
    folder = std::filesystem::temp_directory_path() /
             ("windrel-bench-transfer-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder / "coils");
    ::chmod(folder.c_str(), 0700);

    sim::WindingRegisters registers;
    if (const Status resolved = sim::ResolveWindingRegisters(STATION_ADDRESSES, registers);
        !resolved) {
      throw std::runtime_error(resolved.Reason());
    }
    sim::WindingOptions winding;
    winding.pulseTimeout = std::chrono::milliseconds(0);
    program = std::make_shared<CountingProgram>(
        std::make_shared<sim::WindingProgram>(registers, winding));
    sim::SimulatorOptions options;
    options.pacing = true;
    options.linkPath = (folder / "drive").string();
    options.program = program;
    simulator = std::make_unique<sim::DriveSimulator>(options);
    std::string error;
    if (!simulator->Start(&error)) throw std::runtime_error(error);
    ::setenv("WINDREL_COM1", options.linkPath.c_str(), 1);

    store = std::make_unique<RegistryStore>((folder / "registry.db").string());
    SystemSetup setup(store.get());
    setup.TraverseMaxPos = 12.5f;
    setup.MaxNumCoils = 8;
    setup.MaxTension = 100;
    setup.ComPortSetting = 1;
    setup.ComTalkDelay = 0;
    setup.MultithreadState = workers ? 1 : 0;
    if (const Status path = setup.SetSaveCoilPath((folder / "coils").string() + "/"); !path) {
      throw std::runtime_error(path.Reason());
    }
    SetDefaultNames(setup.ControlData);
    for (std::size_t i = 0; i < STATION_ADDRESSES.size(); ++i) {
      setup.ControlData.SetRegister(i, STATION_ADDRESSES[i]);
    }
    setup.SaveSettings();
    CoilRecipe recipe;
    recipe.NumberOfLayers = 12;
    recipe.HomePosition = 1.5f;
    recipe.NumCoils = 8;
    for (int i = 0; i < 8; ++i) recipe.Tension[i] = 20 + i;
    recipe.NumRows = 9;
    for (int i = 0; i < 9; ++i) recipe.RowData[i] = {10.0f * (i + 1), 0.0125f, 300, 80, 1.25f};
    recipe.SaveAs(setup.CoilPathText(), "Sample");

    window = std::make_unique<CWinderDlg>(*store, questions);
    window->OnInitDialog();
    window->show();
    QTest::qWait(50);
    auto* list = qobject_cast<QComboBox*>(window->Controls().Find(controls::COIL_LIST));
    list->setCurrentIndex(0);
    emit list->activated(0);
  }
  ~Rig() {
    window->OnDestroy();
    window.reset();
    simulator->Stop();
    std::filesystem::remove_all(folder);
  }

  void Press(std::string_view key) {
    QTest::mouseClick(qobject_cast<QAbstractButton*>(window->Controls().Find(key)), Qt::LeftButton);
  }

  std::filesystem::path folder;
  std::shared_ptr<CountingProgram> program;
  std::unique_ptr<sim::DriveSimulator> simulator;
  std::unique_ptr<RegistryStore> store;
  NoQuestions questions;
  std::unique_ptr<CWinderDlg> window;
};

// One transfer: the largest gap between ticks of a 1 ms timer on the window's thread, and how
// long the transfer took, both in milliseconds.
struct Transfer {
  double longestGapMs = 0;
  double transferMs = 0;
  double runCoilPressMs = 0;  // RUN COIL's handler, from the press until it returned
};

Transfer RunCoilOnce(Rig& rig) {
  Transfer result;
  const int before = rig.program->dataReady.load();
  QEventLoop loop;
  QElapsedTimer clock;
  qint64 last = 0;
  QTimer meter;
  meter.setTimerType(Qt::PreciseTimer);
  meter.setInterval(1);
  QObject::connect(&meter, &QTimer::timeout, [&] {
    const qint64 now = clock.nsecsElapsed();
    result.longestGapMs = std::max(result.longestGapMs, (now - last) / 1e6);
    last = now;
    // A transfer that never ends (a button that did not take the press) ends the run.
    if (rig.program->dataReady.load() > before || now > 10'000'000'000LL) loop.quit();
  });
  clock.start();
  meter.start();
  // Pressed from the event loop, so that the press's own handling counts as a gap.
  QTimer::singleShot(0, [&] {
    rig.Press(controls::SET_DIRECTION);
    QElapsedTimer press;
    press.start();
    rig.Press(controls::RUN_COIL);
    result.runCoilPressMs = press.nsecsElapsed() / 1e6;
  });
  loop.exec();
  meter.stop();
  if (rig.program->dataReady.load() == before) throw std::runtime_error("RUN COIL did not end");
  result.transferMs = clock.nsecsElapsed() / 1e6;
  return result;
}

void LongestBlockDuringRunCoil(benchmark::State& state) {
  Rig rig(state.range(0) == 1);
  double longest = 0;
  double transfer = 0;
  double press = 0;
  for (auto _ : state) {
    const Transfer once = RunCoilOnce(rig);
    longest = std::max(longest, once.longestGapMs);
    press = std::max(press, once.runCoilPressMs);
    transfer += once.transferMs;
    // Some drive ticks between transfers, as between two coils.
    QTest::qWait(600);
  }
  state.counters["longest_ui_block_ms"] = longest;
  state.counters["transfer_ms"] = transfer / static_cast<double>(state.iterations());
  state.counters["longest_run_coil_press_ms"] = press;
  state.counters["messages"] = rig.questions.messages;
}
BENCHMARK(LongestBlockDuringRunCoil)
    ->Arg(1)
    ->Arg(0)
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
