// The station in worker mode after RUN COIL, left alone while the drive cannot go on:
//   --drive error   the drive program reports error code 7: the station shows "The Unidrive SYPT
//                   program has reported error code: 7." in its modal message dialog, and
//                   nobody closes it
//   --drive silent  the drive answers nothing at all
// for --minutes N (default 10; or WINDREL_BENCH_MINUTES). The figures are the process's threads
// and resident memory at the start and at the end, sampled every 10 s between. The start is
// 40 s after the state set in: Qt's pooled threads of the window's start-up end after 30 s
// idle, which is start-up's doing, not the drive's; the figures when the state set in are
// printed too.
// Flat is the same number of threads at the end as at the start and at most 1 MiB more
// resident memory; the program exits 1 when they are not flat, or when the state did not hold
// for the whole run (the message closed, the drive answering again).
#include <QApplication>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "LinkHealth.h"
#include "ProcessFigures.h"
#include "RunLength.h"
#include "StationWindow.h"

namespace {

using namespace windrel;
using namespace windrel::bench;
using Clock = std::chrono::steady_clock;

constexpr long FLAT_RESIDENT_KIB = 1024;
constexpr auto SETTLE = std::chrono::seconds(40);
constexpr auto SAMPLE_EVERY = std::chrono::seconds(10);
constexpr const char* ERROR_MESSAGE = "The Unidrive SYPT program has reported error code: 7.";

enum class DriveState { Error, Silent };

DriveState ParseDriveState(int argc, char** argv) {
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::string_view(argv[i]) != "--drive") continue;
    if (std::string_view(argv[i + 1]) == "error") return DriveState::Error;
    if (std::string_view(argv[i + 1]) == "silent") return DriveState::Silent;
  }
  throw std::invalid_argument("usage: bench_station_hold --drive error|silent [--minutes N]");
}

// Drives the run from a timer, so that it goes on inside the message dialog's own event loop.
class Hold {
 public:
  Hold(StationWindow& station, DriveState state, std::chrono::milliseconds length)
      : station_(station), state_(state), length_(length) {}

  void Begin() {
    if (state_ == DriveState::Error) {
      station_.Simulator().Command("error 7");
    } else {
      // More exchanges than the station makes in weeks.
      station_.Simulator().Command("fault silence 4000000000");
    }
    began_ = Clock::now();
    QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
    timer_.start(1000);
  }

  int exitCode = 1;

 private:
  bool StateHolds() const {
    if (state_ == DriveState::Error) return OpenModalText() == ERROR_MESSAGE;
    return station_.Window().StationLink.Health().state == LinkState::NoReply;
  }

  void Tick() {
    const auto now = Clock::now();
    if (!start_) {
      if (!StateHolds()) {
        if (now - began_ > std::chrono::seconds(30)) Finish("the drive's state never set in");
        return;
      }
      if (!heldSince_) {
        heldSince_ = now;
        std::printf("set in: %s\n", Describe(ReadProcessFigures()).c_str());
        std::fflush(stdout);
      }
      if (now - *heldSince_ < SETTLE) return;
      start_ = now;
      first_ = ReadProcessFigures();
      lowest_ = highest_ = first_;
      lastSample_ = now;
      std::printf("start: %s; %s\n", Describe(first_).c_str(), station_.LinkStatus().c_str());
      std::fflush(stdout);
      return;
    }
    if (!StateHolds()) ++brokenSamples_;
    if (now - lastSample_ >= SAMPLE_EVERY || now - *start_ >= length_) {
      lastSample_ = now;
      const ProcessFigures figures = ReadProcessFigures();
      lowest_.threads = std::min(lowest_.threads, figures.threads);
      highest_.threads = std::max(highest_.threads, figures.threads);
      lowest_.residentKiB = std::min(lowest_.residentKiB, figures.residentKiB);
      highest_.residentKiB = std::max(highest_.residentKiB, figures.residentKiB);
      waitingMost_ = std::max(waitingMost_, station_.Window().Winding().Queue().Waiting());
    }
    if (now - *start_ >= length_) Finish({});
  }

  void Finish(const std::string& failure) {
    timer_.stop();
    const ProcessFigures last = ReadProcessFigures();
    const double minutes =
        start_ ? std::chrono::duration<double>(Clock::now() - *start_).count() / 60 : 0.0;
    const bool flat = start_ && last.threads == first_.threads &&
                      last.residentKiB - first_.residentKiB <= FLAT_RESIDENT_KIB;
    std::printf("end after %.1f min: %s; %s\n", minutes, Describe(last).c_str(),
                station_.LinkStatus().c_str());
    std::printf("threads %d -> %d (%d..%d), resident %ld -> %ld KiB (%ld..%ld, %+ld KiB)\n",
                first_.threads, last.threads, lowest_.threads, highest_.threads, first_.residentKiB,
                last.residentKiB, lowest_.residentKiB, highest_.residentKiB,
                last.residentKiB - first_.residentKiB);
    std::printf("messages shown %d, drive jobs waiting at most %d, samples the state broke %d\n",
                station_.Questions().messages, waitingMost_, brokenSamples_);
    if (!failure.empty()) std::printf("FAILED: %s\n", failure.c_str());
    std::printf("%s\n", flat && brokenSamples_ == 0 && failure.empty() ? "FLAT" : "NOT FLAT");
    std::fflush(stdout);
    exitCode = flat && brokenSamples_ == 0 && failure.empty() ? 0 : 1;

    // The drive well again and the message closed, so that the window's loops can end.
    station_.Simulator().Command(state_ == DriveState::Error ? "error 0" : "fault clear");
    CloseModals();
    QTimer::singleShot(200, [] {
      CloseModals();
      QCoreApplication::exit(0);
    });
  }

  StationWindow& station_;
  const DriveState state_;
  const std::chrono::milliseconds length_;
  QTimer timer_;
  Clock::time_point began_;
  std::optional<Clock::time_point> heldSince_;
  std::optional<Clock::time_point> start_;
  Clock::time_point lastSample_;
  ProcessFigures first_, lowest_, highest_;
  int brokenSamples_ = 0;
  int waitingMost_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  try {
    const std::chrono::milliseconds length = RunLength(argc, argv, 10);
    const DriveState state = ParseDriveState(argc, argv);
    QApplication app(argc, argv);
    StationWindow station(StationOptions{.workers = true, .modalMessages = true});
    std::string why;
    if (!station.RunCoil("Sample", &why)) {
      std::fprintf(stderr, "bench_station_hold: RUN COIL: %s\n", why.c_str());
      return 2;
    }
    std::printf("%s for %.1f min after RUN COIL, \"Use Multithreading\" on\n",
                state == DriveState::Error ? "drive error 7, message left open" : "drive silent",
                static_cast<double>(length.count()) / 60'000.0);
    Hold hold(station, state, length);
    hold.Begin();
    QApplication::exec();
    return hold.exitCode;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "bench_station_hold: %s\n", error.what());
    return 2;
  }
}
