// The Production view on a journal of two years' production: 100,000 coils and 1,000,000 events,
// made once per run with plain SQLite in a temporary folder. Runs on the offscreen platform
// unless QT_QPA_PLATFORM says otherwise.
//   FirstPaint: the dialog constructed on the journal, shown and painted
//   ShowOneDay: a day chosen with the day buttons, the lists filtered and painted again
//   ShowDayAYearBack: a day a year back chosen, the lists filtered and painted again
//   ScrollCoils: the coils list scrolled through 20 pages (4,000 coils) and painted
//   CoilDetails: a coil's details with its events constructed and painted
//   ReadCoils: the 100,000 coils read from the journal a page of 1,000 at a time, as the export
//   reads them
//   ExportCoils: the 100,000 coils written as CSV into a folder, whole
//   LongestBlockOfDayChange, LongestBlockOfExport: the largest gap between the ticks of a 1 ms
//   timer on the window's thread (WindowGap.h) while a day a year back is chosen and its lists
//   come, and while the view's Export writes the 100,000 coils (its query thread and its export
//   thread at work): target under 50 ms each
// The lists are read off the window's thread, so the timed steps wait for them to come.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <random>

#include "CoilDetailsDlg.h"
#include "CoilListModel.h"
#include "JournalBuilder.h"
#include "NoQuestions.h"
#include "OperatorQuestions.h"
#include "ProductionDlg.h"
#include "ProductionExport.h"
#include "WindowGap.h"

namespace {

using namespace windrel;
using windrel::bench::NoQuestions;
using namespace std::chrono_literals;

constexpr int COILS = 100000;
constexpr int EVENTS_PER_COIL = 10;
constexpr const char* EVENT_TEXTS[] = {
    "RUN COIL",     "Cycle Start",    "no reply: the drive did not answer", "Cycle Stop",
    "Cycle Resume", "back",           "administrator login accepted",       "settings saved",
    "recipe saved", "station started"};
constexpr journal::EventKind EVENT_KINDS[] = {
    journal::EventKind::Command, journal::EventKind::Command,  journal::EventKind::Link,
    journal::EventKind::Command, journal::EventKind::Command,  journal::EventKind::Link,
    journal::EventKind::Login,   journal::EventKind::Settings, journal::EventKind::Recipe,
    journal::EventKind::Station};

// Two years of coils, one every ten minutes or so, each with ten events and its cycle steps.
struct Journal {
  Journal() {
    folder = std::filesystem::temp_directory_path() /
             ("windrel-bench-production-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    path = (folder / "journal.db").string();
    const auto started = std::chrono::steady_clock::now();
    rig::JournalBuilder builder;
    Check(builder.Create(path));
    Check(builder.Begin());
    std::mt19937 random(16);
    const journal::Time first = journal::Clock::now() - 730 * 24h;
    std::int64_t eventId = 0;
    for (int n = 1; n <= COILS; ++n) {
      journal::CoilRecord coil;
      coil.number = n;
      coil.recipe = "Recipe " + std::to_string(random() % 60);
      coil.recipeSha256 = std::string(64, static_cast<char>('a' + random() % 6));
      coil.outcome = random() % 20 == 0 ? journal::Outcome::Abandoned : journal::Outcome::Completed;
      coil.started = first + n * 630s;
      coil.ended = coil.started + 8min;
      coil.numCoils = 8;
      coil.layers = 12;
      coil.home = 1.5f;
      coil.tensions = {40, 45, 50};
      coil.rows = 120;
      coil.rowsStreamed = 120;
      coil.linkFaults = static_cast<std::int32_t>(random() % 3);
      coil.marks = {{coil.started + 10s, journal::CoilMarkKind::CycleStart}};
      Check(builder.AddCoil(coil));
      for (int e = 0; e < EVENTS_PER_COIL; ++e) {
        journal::EventRecord event;
        event.id = ++eventId;
        event.time = coil.started + e * 40s;
        event.lastTime = event.time;
        event.kind = EVENT_KINDS[e];
        event.coil = n;
        event.text = EVENT_TEXTS[e];
        Check(builder.AddEvent(event));
      }
    }
    Check(builder.Commit());
    builder.Close();
    std::cerr << "journal of " << COILS << " coils and " << eventId << " events made in "
              << std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() -
                                                                  started)
                     .count()
              << " s, " << std::filesystem::file_size(path) / (1024 * 1024) << " MiB\n";
  }
  ~Journal() { std::filesystem::remove_all(folder); }

  static void Check(const Status& status) {
    if (!status) {
      std::cerr << status.Reason() << '\n';
      std::exit(1);
    }
  }

  std::filesystem::path folder;
  std::string path;
  NoQuestions questions;
};

Journal& TheJournal() {
  static Journal journal;
  return journal;
}

// Until the lists' answers have come and been taken.
void Settle(ProductionDlg& dialog, benchmark::State& state) {
  if (!QTest::qWaitFor([&dialog] { return !dialog.Busy(); }, 60'000)) {
    state.SkipWithError("the lists never came");
  }
}

void Show(QWidget& window, benchmark::State& state) {
  window.resize(1024, 738);
  window.show();
  if (!QTest::qWaitForWindowExposed(&window)) state.SkipWithError("not shown");
  // grab() paints the whole window now, as the screen would.
  benchmark::DoNotOptimize(window.grab());
}

void FirstPaint(benchmark::State& state) {
  Journal& journal = TheJournal();
  for (auto _ : state) {
    auto dialog = std::make_unique<ProductionDlg>(journal.path, journal.questions);
    Show(*dialog, state);
    Settle(*dialog, state);
    benchmark::DoNotOptimize(dialog->grab());
    if (dialog->CoilModel().TotalCount() != COILS) state.SkipWithError("coils not shown");
    state.PauseTiming();
    dialog.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(FirstPaint)->Unit(benchmark::kMillisecond);

void ShowOneDay(benchmark::State& state) {
  Journal& journal = TheJournal();
  ProductionDlg dialog(journal.path, journal.questions);
  Show(dialog, state);
  Settle(dialog, state);
  auto* previous = dialog.findChild<QPushButton*>("Previous Day");
  auto* all = dialog.findChild<QPushButton*>("All Days");
  for (auto _ : state) {
    previous->click();
    Settle(dialog, state);
    benchmark::DoNotOptimize(dialog.grab());
    state.PauseTiming();
    all->click();
    Settle(dialog, state);
    state.ResumeTiming();
  }
}
BENCHMARK(ShowOneDay)->Unit(benchmark::kMillisecond);

// A day a year back: the filters' conditions on time must find it without reading the year since.
void ShowDayAYearBack(benchmark::State& state) {
  Journal& journal = TheJournal();
  ProductionDlg dialog(journal.path, journal.questions);
  Show(dialog, state);
  Settle(dialog, state);
  const QDate yearBack = QDate::currentDate().addDays(-365);
  for (auto _ : state) {
    dialog.ShowDay(yearBack);
    Settle(dialog, state);
    benchmark::DoNotOptimize(dialog.grab());
    if (dialog.CoilModel().rowCount() == 0) state.SkipWithError("no coils that day");
    state.PauseTiming();
    dialog.ShowDay(std::nullopt);
    Settle(dialog, state);
    state.ResumeTiming();
  }
}
BENCHMARK(ShowDayAYearBack)->Unit(benchmark::kMillisecond);

void ScrollCoils(benchmark::State& state) {
  Journal& journal = TheJournal();
  for (auto _ : state) {
    state.PauseTiming();
    ProductionDlg dialog(journal.path, journal.questions);
    Show(dialog, state);
    Settle(dialog, state);
    auto* coils = dialog.findChild<QTableView*>("Coils");
    state.ResumeTiming();
    while (coils->model()->rowCount() < 20 * journal::CoilListModel::PAGE_SIZE) {
      coils->verticalScrollBar()->setValue(coils->verticalScrollBar()->maximum());
      Settle(dialog, state);
      QApplication::processEvents();
      benchmark::DoNotOptimize(coils->grab());
    }
  }
}
BENCHMARK(ScrollCoils)->Unit(benchmark::kMillisecond);

void CoilDetails(benchmark::State& state) {
  Journal& journal = TheJournal();
  journal::JournalReader reader;
  Journal::Check(reader.Open(journal.path));
  journal::CoilRecord coil;
  Journal::Check(reader.Coil(COILS / 2, coil));
  for (auto _ : state) {
    CoilDetailsDlg details(reader, coil);
    Show(details, state);
  }
}
BENCHMARK(CoilDetails)->Unit(benchmark::kMillisecond);

// What the export's time is made of: the reading alone.
void ReadCoils(benchmark::State& state) {
  Journal& journal = TheJournal();
  journal::JournalReader reader;
  Journal::Check(reader.Open(journal.path));
  for (auto _ : state) {
    std::vector<journal::CoilRecord> page;
    std::int64_t below = 0;
    std::int64_t read = 0;
    do {
      Journal::Check(reader.Coils({}, below, 1000, page));
      read += static_cast<std::int64_t>(page.size());
      if (!page.empty()) below = page.back().number;
    } while (page.size() == 1000);
    if (read != COILS) state.SkipWithError("not every coil read");
  }
}
BENCHMARK(ReadCoils)->Unit(benchmark::kMillisecond)->Iterations(5);

void ExportCoils(benchmark::State& state) {
  Journal& journal = TheJournal();
  journal::JournalReader reader;
  Journal::Check(reader.Open(journal.path));
  const std::filesystem::path stick = journal.folder / "stick";
  std::int64_t bytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove_all(stick);
    std::filesystem::create_directories(stick);
    state.ResumeTiming();
    ExportResult result;
    Journal::Check(ExportCoils(reader, {}, stick.string(), journal::Clock::now(), result));
    if (result.records != COILS) state.SkipWithError("not every coil exported");
    bytes = static_cast<std::int64_t>(std::filesystem::file_size(result.path));
  }
  state.counters["MiB"] = static_cast<double>(bytes) / (1024 * 1024);
}
BENCHMARK(ExportCoils)->Unit(benchmark::kMillisecond)->Iterations(5);

// The window's thread while a day a year back is chosen: the click's own handling and the
// lists' answers taken and painted, the query thread reading meanwhile.
void LongestBlockOfDayChange(benchmark::State& state) {
  Journal& journal = TheJournal();
  ProductionDlg dialog(journal.path, journal.questions);
  Show(dialog, state);
  Settle(dialog, state);
  const QDate yearBack = QDate::currentDate().addDays(-365);
  double longest = 0;
  double call = 0;
  double total = 0;
  for (auto _ : state) {
    const windrel::bench::Gap gap = windrel::bench::MeasureGap([&] { dialog.ShowDay(yearBack); },
                                                               [&] { return !dialog.Busy(); });
    if (dialog.CoilModel().rowCount() == 0) state.SkipWithError("no coils that day");
    longest = std::max(longest, gap.longestMs);
    call = std::max(call, gap.startMs);
    total += gap.totalMs;
    state.PauseTiming();
    dialog.ShowDay(std::nullopt);
    Settle(dialog, state);
    state.ResumeTiming();
  }
  state.counters["longest_ui_block_ms"] = longest;
  state.counters["longest_show_day_call_ms"] = call;
  state.counters["until_shown_ms"] = total / static_cast<double>(state.iterations());
}
BENCHMARK(LongestBlockOfDayChange)->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime();

// Answers the export's folder with a folder of the benchmark's, and keeps what it is told.
class ExportQuestions final : public NoQuestions {
 public:
  explicit ExportQuestions(std::string folder) : folder_(std::move(folder)) {}
  std::string GetFolderName(const std::string&, const std::string&) override { return folder_; }
  void MessageBox(const std::string& text, const std::string&) override { told = text; }
  std::string told;

 private:
  std::string folder_;
};

// The window's thread while the view's Export writes the 100,000 coils.
void LongestBlockOfExport(benchmark::State& state) {
  Journal& journal = TheJournal();
  const std::filesystem::path stick = journal.folder / "stick";
  ExportQuestions questions(stick.string());
  ProductionDlg dialog(journal.path, questions);
  Show(dialog, state);
  Settle(dialog, state);
  auto* exportList = dialog.findChild<QPushButton*>("Export");
  double longest = 0;
  double total = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove_all(stick);
    std::filesystem::create_directories(stick);
    questions.told.clear();
    state.ResumeTiming();
    const windrel::bench::Gap gap =
        windrel::bench::MeasureGap([&] { exportList->click(); }, [&] { return !dialog.Busy(); });
    if (questions.told.rfind("Exported 100,000 coils", 0) != 0)
      state.SkipWithError("the export did not end whole");
    longest = std::max(longest, gap.longestMs);
    total += gap.totalMs;
  }
  state.counters["longest_ui_block_ms"] = longest;
  state.counters["export_ms"] = total / static_cast<double>(state.iterations());
}
BENCHMARK(LongestBlockOfExport)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
