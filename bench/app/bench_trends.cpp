// The Trends view over a shift's samples. Runs on the offscreen platform unless QT_QPA_PLATFORM
// says otherwise; the journals live in $TMPDIR (or /tmp): put that on the disk the station
// would use.
//   CoilTraceToChart: a coil's 8-hour trace (57,600 samples, two a second) asked for by the
//   view, read by its loader's thread, handed to the window's thread and set on the chart
//   LiveOverAShift: the operator window with the view live over 240 minutes, following a
//   simulated clock while 8 hours of samples are written a minute at a time; the resident
//   memory (/proc/self/statm) once the view follows and how much it grew by the end, as
//   counters. Run once.
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "ControlData.h"
#include "JournalWriter.h"
#include "KorvaneDlg.h"
#include "NoQuestions.h"
#include "OperatorQuestions.h"
#include "RegistryStore.h"
#include "SystemSetup.h"
#include "TrendChart.h"
#include "TrendJournal.h"
#include "TrendsDlg.h"

namespace {

using namespace windrel;
using windrel::bench::NoQuestions;
using namespace std::chrono_literals;

constexpr auto SHIFT = 8h;
constexpr auto LIVE_STEP = 1min;
constexpr int PATIENCE_MS = 60000;

class ScratchFolder {
 public:
  ScratchFolder() {
    path_ = std::filesystem::temp_directory_path() /
            ("windrel-bench-trends-" + std::to_string(::getpid()) + "-" + std::to_string(next_++));
    std::filesystem::create_directories(path_ / "coils");
    ::chmod(path_.c_str(), 0700);
  }
  ~ScratchFolder() { std::filesystem::remove_all(path_); }
  std::string File(const char* name) const { return (path_ / name).string(); }
  std::string Coils() const { return (path_ / "coils").string() + "/"; }

 private:
  static inline int next_ = 0;
  std::filesystem::path path_;
};

// The simulated clock of the journal's writer and the view.
class SimulatedClock {
 public:
  journal::Time Now() const { return journal::Time(std::chrono::milliseconds(ms_.load())); }
  void Set(journal::Time time) {
    ms_ = std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
  }

 private:
  std::atomic<std::int64_t> ms_{0};
};

double ResidentMiB() {
  long pages = 0;
  long resident = 0;
  if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(statm);
  }
  return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) /
         (1024.0 * 1024.0);
}

bool Shown(TrendsDlg& view, benchmark::State& state) {
  view.resize(1024, 738);
  view.show();
  if (QTest::qWaitForWindowExposed(&view)) return true;
  state.SkipWithError("the view was not shown");
  return false;
}

// Waits for the loader's answer to reach the window's thread, woken by its arrival rather than
// polling (a poll's sleep would be part of the figure).
bool NextAnswer(TrendsDlg& view, std::uint64_t shown) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(PATIENCE_MS);
  while (view.AnswersShown() <= shown) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  return true;
}

void CoilTraceToChart(benchmark::State& state) {
  ScratchFolder folder;
  const std::string path = folder.File("journal.db");
  {
    journal::WriterOptions options;
    options.path = path;
    journal::JournalWriter writer(options);
    rig::PostWoundCoil(writer, "Solenoid", std::vector<std::byte>(64), 40,
                       journal::Clock::now() - SHIFT - 1h, SHIFT, 997);
    writer.Flush();
  }
  NoQuestions questions;
  TrendsDlg view(path, questions);
  view.ShowCoil(1);
  if (!Shown(view, state) || !NextAnswer(view, 0) || !view.ShownCoil()) {
    state.SkipWithError("the coil was not shown");
    return;
  }
  for (auto _ : state) {
    const std::uint64_t shown = view.AnswersShown();
    view.ShowCoil(1);
    if (!NextAnswer(view, shown)) state.SkipWithError("no answer");
  }
  const journal::SampleTrace& trace = view.Chart().Trace();
  std::int64_t samples = 0;
  for (const journal::SampleBucket& bucket : trace.filled) samples += bucket.samples;
  state.counters["samples"] = static_cast<double>(samples);
  state.counters["buckets"] = static_cast<double>(trace.filled.size());
}
BENCHMARK(CoilTraceToChart)->Unit(benchmark::kMillisecond);

void LiveOverAShift(benchmark::State& state) {
  ScratchFolder folder;
  RegistryStore store(folder.File("registry.db"));
  {
    SystemSetup setup(&store);
    setup.TraverseMaxPos = 12.5f;
    setup.MaxNumCoils = 8;
    setup.MaxTension = 100;
    setup.ComPortSetting = 5;  // no port
    (void)setup.SetSaveCoilPath(folder.Coils());
    SetDefaultNames(setup.ControlData);
    setup.SaveSettings();
  }
  const std::string path = folder.File("journal.db");
  SimulatedClock clock;
  clock.Set(journal::Clock::now());
  journal::WriterOptions options;
  options.path = path;
  options.now = [&clock] { return clock.Now(); };
  NoQuestions questions;

  for (auto _ : state) {
    auto writer = std::make_unique<journal::JournalWriter>(options);
    CWinderDlg window(store, questions, *writer);
    window.SetJournalPath(path);
    window.OnInitDialog();
    window.show();
    TrendsDlg view(path, questions, &window);
    view.SetClock([&clock] { return clock.Now(); });
    view.SetRefreshInterval(5ms);
    if (!Shown(view, state)) break;
    view.findChild<QAbstractButton*>("240 min")->click();
    rig::PostIdleSamples(*writer, clock.Now() - 1s, clock.Now());
    writer->Flush();
    if (!NextAnswer(view, view.AnswersShown())) state.SkipWithError("the view did not follow");
    const double start = ResidentMiB();

    // A coil an hour, 55 minutes long, a minute of samples at a time.
    const journal::Time shiftStart = clock.Now();
    const std::int64_t coilPolls = 55min / rig::POLL_EVERY;
    std::int64_t poll = 0;
    for (auto run = LIVE_STEP; run <= SHIFT; run += LIVE_STEP) {
      for (; clock.Now() < shiftStart + run; ++poll) {
        const std::int64_t inHour = poll % (1h / rig::POLL_EVERY);
        if (inHour == 0) {
          journal::CoilStarted coil;
          coil.time = clock.Now();
          coil.recipe = "Solenoid";
          coil.rows = 40;
          writer->Post(coil);
        }
        if (inHour < coilPolls) {
          writer->Post(rig::WindingSample(clock.Now(), inHour, coilPolls, 40));
        } else {
          rig::PostIdleSamples(*writer, clock.Now(), clock.Now() + rig::POLL_EVERY);
        }
        if (inHour == coilPolls - 1) {
          writer->Post(journal::CoilEnded{clock.Now(), journal::Outcome::Completed});
        }
        clock.Set(clock.Now() + rig::POLL_EVERY);
      }
      writer->Flush();
      const journal::Time now = clock.Now();
      if (!QTest::qWaitFor([&] { return view.Chart().Trace().to == now; }, PATIENCE_MS)) {
        state.SkipWithError("the view stopped following");
        break;
      }
    }
    const double end = ResidentMiB();
    state.counters["rss_start_MiB"] = start;
    state.counters["rss_growth_MiB"] = end - start;
    state.counters["samples"] = static_cast<double>(poll);
    window.OnDestroy();
  }
}
BENCHMARK(LiveOverAShift)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
