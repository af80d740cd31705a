// The station idle on the simulator: the operator window started on a drive that answers, its
// drive timer and arrow timer running, no coil run, nobody touching it, for --minutes N
// (default 1; or WINDREL_BENCH_MINUTES), with "Use Multithreading" --multithreading on|off.
// The figures are the CPU time the station's process used in that time (user and system, all
// threads; the simulator runs in a process of its own and is not counted) and its resident
// memory at the start and at the end.
#include <QApplication>
#include <QTest>
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <string_view>

#include "LinkHealth.h"
#include "ProcessFigures.h"
#include "RunLength.h"
#include "StationWindow.h"

namespace {

using namespace windrel;
using namespace windrel::bench;

bool ParseMultithreading(int argc, char** argv) {
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::string_view(argv[i]) != "--multithreading") continue;
    if (std::string_view(argv[i + 1]) == "on") return true;
    if (std::string_view(argv[i + 1]) == "off") return false;
  }
  throw std::invalid_argument("usage: bench_station_idle --multithreading on|off [--minutes N]");
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  try {
    const std::chrono::milliseconds length = RunLength(argc, argv, 1);
    const bool workers = ParseMultithreading(argc, argv);
    QApplication app(argc, argv);
    StationWindow station(StationOptions{.workers = workers, .modalMessages = false});
    // Past start-up and its transfer, into the steady ticks.
    QTest::qWait(3000);
    const ProcessFigures first = ReadProcessFigures();
    const auto started = std::chrono::steady_clock::now();
    QTest::qWait(static_cast<int>(length.count()));
    const ProcessFigures last = ReadProcessFigures();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const double cpu = last.cpuSeconds - first.cpuSeconds;
    const bool answered = station.Window().StationLink.Health().state == LinkState::Connected;
    std::printf("idle %.1f s, \"Use Multithreading\" %s\n", seconds, workers ? "on" : "off");
    std::printf("start: %s\nend:   %s\n", Describe(first).c_str(), Describe(last).c_str());
    std::printf("CPU %.3f s in %.1f s = %.2f %% of one core; resident %ld -> %ld KiB (%+ld KiB)\n",
                cpu, seconds, 100.0 * cpu / seconds, first.residentKiB, last.residentKiB,
                last.residentKiB - first.residentKiB);
    std::printf("messages %d; %s\n", station.Questions().messages, station.LinkStatus().c_str());
    // Figures of a station that lost its drive or talked to the operator are not idle figures.
    return answered && station.Questions().messages == 0 ? 0 : 1;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "bench_station_idle: %s\n", error.what());
    return 2;
  }
}
