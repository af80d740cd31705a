// How long the operator window's thread is held by the plant link, its broker away (a loopback
// port nothing listens on): the station as it runs, with its plant link made from the stored
// settings. Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise. The figure is
// the largest gap between the ticks of a 1 ms timer on the window's thread (WindowGap.h).
//   LongestBlockOfPlantRestart: what a Save of the plant link's settings does (the broker moved
//   to another port nobody listens on either), until the status line tells the new link away:
//   target under 50 ms
//   LongestBlockOfCloseWithPlantLink: the station's close stopping its link: target under 50 ms
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <QApplication>
#include <QLabel>
#include <QTest>
#include <filesystem>
#include <memory>

#include "ControlData.h"
#include "KorvaneDlg.h"
#include "NoQuestions.h"
#include "PlantStation.h"
#include "RegistryStore.h"
#include "SystemSetup.h"
#include "WindowGap.h"

namespace {

using namespace windrel;

// A loopback port nothing listens on just now: one the kernel gave a socket that is closed
// again.
int UnusedLoopbackPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    throw std::runtime_error("no loopback port");
  }
  ::close(fd);
  return ntohs(address.sin_port);
}

std::string BrokerAt(int port) {
  return "mqtt://127.0.0.1:" + std::to_string(port);
}

// A station on its own store, its plant link set to a broker that is away, no drive port.
struct Station {
  Station() {
    folder = std::filesystem::temp_directory_path() /
             ("windrel-bench-plant-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder / "coils");
    for (int n = 1; n <= 4; ++n) {
      const std::string name = "WINDREL_COM" + std::to_string(n);
      ::setenv(name.c_str(), (folder / "no-such-port").c_str(), 1);
    }
    store = std::make_unique<RegistryStore>((folder / "registry.db").string());
    SystemSetup setup(store.get());
    setup.TraverseMaxPos = 12.5f;
    setup.MaxNumCoils = 8;
    setup.MaxTension = 100;
    setup.ComPortSetting = 5;
    if (const Status path = setup.SetSaveCoilPath((folder / "coils").string() + "/"); !path) {
      throw std::runtime_error(path.Reason());
    }
    SetDefaultNames(setup.ControlData);
    SetBroker(setup, UnusedLoopbackPort());
    std::snprintf(setup.PlantStationId, sizeof setup.PlantStationId, "%s", "bench");
    setup.SaveSettings();

    plant = std::make_unique<PlantStation>(*store, (folder / "journal.db").string());
    plant->SetJournal(journal);
    window = std::make_unique<CWinderDlg>(*store, questions, plant->Tap());
    window->OnInitDialog();
    window->show();
    plant->Attach(*window);
    status = window->findChild<QLabel*>(QStringLiteral("PlantLinkStatus"));
    if (!status) throw std::runtime_error("no plant link status");
    if (!QTest::qWaitFor([this] { return status->text().startsWith("Plant: away"); }, 10'000)) {
      throw std::runtime_error("the plant link did not start: " + status->text().toStdString());
    }
  }
  ~Station() {
    plant->Detach();
    window->OnDestroy();
    window.reset();
    plant.reset();
    std::filesystem::remove_all(folder);
  }

  static void SetBroker(SystemSetup& setup, int port) {
    std::snprintf(setup.PlantBroker, sizeof setup.PlantBroker, "%s", BrokerAt(port).c_str());
  }

  std::filesystem::path folder;
  std::unique_ptr<RegistryStore> store;
  journal::NoJournal journal;
  windrel::bench::NoQuestions questions;
  std::unique_ptr<PlantStation> plant;
  std::unique_ptr<CWinderDlg> window;
  QLabel* status = nullptr;
};

void LongestBlockOfPlantRestart(benchmark::State& state) {
  Station station;
  double longest = 0;
  double restart = 0;
  double total = 0;
  for (auto _ : state) {
    const int port = UnusedLoopbackPort();
    const QString away = QStringLiteral("127.0.0.1:%1").arg(port);
    const windrel::bench::Gap gap = windrel::bench::MeasureGap(
        [&] {
          Station::SetBroker(station.window->SystemAdminSetup, port);
          station.plant->Restart();
        },
        [&] {
          const QString text = station.status->text();
          return text.startsWith("Plant: away") && text.contains(away);
        });
    longest = std::max(longest, gap.longestMs);
    restart = std::max(restart, gap.startMs);
    total += gap.totalMs;
  }
  state.counters["longest_ui_block_ms"] = longest;
  state.counters["longest_restart_call_ms"] = restart;
  state.counters["until_new_link_away_ms"] = total / static_cast<double>(state.iterations());
}
BENCHMARK(LongestBlockOfPlantRestart)->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime();

void LongestBlockOfCloseWithPlantLink(benchmark::State& state) {
  double longest = 0;
  double detach = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto station = std::make_unique<Station>();
    // Some retries under way, as after a while of running without the broker.
    QTest::qWait(300);
    state.ResumeTiming();
    bool closed = false;
    const windrel::bench::Gap gap = windrel::bench::MeasureGap(
        [&] {
          station->plant->Detach();
          closed = true;
        },
        [&] { return closed; });
    longest = std::max(longest, gap.longestMs);
    detach = std::max(detach, gap.startMs);
    state.PauseTiming();
    station.reset();
    state.ResumeTiming();
  }
  state.counters["longest_ui_block_ms"] = longest;
  state.counters["longest_detach_ms"] = detach;
}
BENCHMARK(LongestBlockOfCloseWithPlantLink)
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
