// The Trends view after a shift: a journal of 8 hours of samples (two a second, eight coils),
// the view live over 240 minutes following a simulated clock through two more hours while the
// station's writer takes new samples and a ninth coil is wound, and then every control of the
// view and of the operator window still answers (each pressed by the name the operator reads
// on it, and what it does checked), with no more objects or timers under the view than it had
// when it started following.
#include <QAbstractButton>
#include <QAbstractEventDispatcher>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QtTest>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>

#include "CAboutDlg.h"
#include "JournalWriter.h"
#include "OperatorControls.h"
#include "ProductionDlg.h"
#include "ProductionHistory.h"
#include "StationFixture.h"
#include "TempDir.h"
#include "TrendChart.h"
#include "TrendJournal.h"
#include "TrendsDlg.h"
#include "WhenModal.h"

using namespace windrel;
using windrel::testing::Station;
using windrel::testing::WhenModal;
using windrel::trends::TrendSpan;

namespace {

using namespace std::chrono_literals;

// Each wait may take a minute, since the view reads an eight-hour journal.
constexpr int PATIENCE_MS = 60000;
// The shift is 8 coils of 55 minutes, each followed by 5 idle minutes, which gives 8 × 60 min = 8
// hours of samples before the view opens.
constexpr int SHIFT_COILS = 8;
constexpr auto COIL_LENGTH = 55min;
constexpr auto BETWEEN_COILS = 5min;
constexpr auto RUN_LENGTH = 2h;
// The view is checked after every simulated minute, which is 120 checks over the two hours.
constexpr auto RUN_STEP = 1min;

// 2026-12-13T06:00:00Z: the shift's first sample.
const journal::Time SHIFT_START = journal::Time(std::chrono::milliseconds(1797141600000));

// What lives under `root`: its objects, and the timers they have running.
struct Census {
  // Counts are compared before and after the run; growth in either means something piled up under
  // the root.
  int objects = 0;
  int timers = 0;
  bool operator==(const Census&) const = default;
};

// Counts the root and every descendant. Timers are those the event dispatcher has registered for
// each of them, so a QTimer counts once as an object and once more while it runs.
Census Count(QObject& root) {
  Census census;
  QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
  QList<QObject*> all = root.findChildren<QObject*>();
  all.append(&root);
  census.objects = static_cast<int>(all.size());
  for (QObject* object : all) {
    census.timers += static_cast<int>(dispatcher->registeredTimers(object).size());
  }
  return census;
}

// The shown, enabled buttons under `root`, by the name a screen reader gives them.
std::set<QString> ButtonNames(QWidget& root) {
  // isVisibleTo(&root) keeps buttons that the layout shows even when the root itself is hidden; a
  // button hidden in the current mode is left out.
  std::set<QString> names;
  for (QAbstractButton* button : root.findChildren<QAbstractButton*>()) {
    if (button->isVisibleTo(&root) && button->isEnabled()) names.insert(button->accessibleName());
  }
  return names;
}

// Presses the button the operator reads `name` on, as a finger does.
bool PressNamed(QWidget& root, const QString& name) {
  // Clicks the first visible, enabled match at its centre. A name with no match warns and returns
  // false, so the caller's QVERIFY names the missing button.
  for (QAbstractButton* button : root.findChildren<QAbstractButton*>()) {
    if (button->accessibleName() == name && button->isVisible() && button->isEnabled()) {
      QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
      return true;
    }
  }
  qWarning("no enabled button named %s", qPrintable(name));
  return false;
}

}  // namespace

class TrendsLongRunTest : public QObject {
  Q_OBJECT

 private:
  // The simulated clock in milliseconds since the epoch. The writer's `now` and the view's clock
  // both read it, so SetNow moves both at once.
  std::atomic<std::int64_t> clockMs_{0};

  journal::Time Now() const { return journal::Time(std::chrono::milliseconds(clockMs_.load())); }
  void SetNow(journal::Time time) {
    clockMs_ =
        std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
  }

  // Passes only when the trace's bounds equal the span exactly, which means the view has refreshed
  // for that clock.
  static bool ShowsSpan(TrendsDlg& view, const TrendSpan& span) {
    return QTest::qWaitFor(
        [&] {
          return view.Chart().Trace().from == span.from && view.Chart().Trace().to == span.to;
        },
        PATIENCE_MS);
  }
  static bool ShowsCoil(TrendsDlg& view, std::int64_t coil) {
    return QTest::qWaitFor([&] { return view.ShownCoil() == coil; }, PATIENCE_MS);
  }

 private slots:
  void afterAShiftEveryControlStillAnswersAndNothingPiledUp() {
    History counted;
    counted.CoilCount = 7;
    Station station;
    QVERIFY(SaveHistory(counted, station.store).IsOk());
    station.WriteRecipe("Solenoid", 8, 9);
    const std::string path = station.dir.File("journal.db");
    // The same 64 bytes serve as every coil's recipe data.
    const std::vector<std::byte> krm(64, std::byte{1});

    // The shift, through the station's writer on the simulated clock.
    SetNow(SHIFT_START);
    journal::WriterOptions options;
    options.path = path;
    options.now = [this] { return Now(); };
    auto writer = std::make_unique<journal::JournalWriter>(options);
    journal::Time time = SHIFT_START;
    for (int coil = 0; coil < SHIFT_COILS; ++coil) {
      rig::PostWoundCoil(*writer, "Solenoid", krm, 9, time, COIL_LENGTH);
      time += COIL_LENGTH;
      rig::PostIdleSamples(*writer, time, time + BETWEEN_COILS);
      time += BETWEEN_COILS;
    }
    writer->Flush();
    // The clock is set to the end of the shift, so the view opens on a fully written journal.
    SetNow(time);

    CWinderDlg& window = station.Start();
    TrendsDlg view(path, station.questions, &window);
    view.SetClock([this] { return Now(); });
    // A 5 ms refresh lets the view follow each minute of samples quickly.
    view.SetRefreshInterval(5ms);
    view.resize(1024, 738);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QVERIFY(PressNamed(view, "240 min"));
    QVERIFY(ShowsSpan(view, {Now() - 240min, Now()}));
    // Taken only after 240 min is shown, so the objects and timers that following needs are
    // counted from the start.
    const Census viewAtStart = Count(view);
    const Census windowAtStart = Count(window);

    // Two more hours: a minute of samples at a time, the view following each; a ninth coil
    // wound from the first half hour to the last.
    const std::int64_t polls = RUN_LENGTH / rig::POLL_EVERY;
    // With 500 ms polls there are 14400 polls, so the ninth coil runs from poll 3600 (30 min) to
    // poll 10800 (90 min).
    const std::int64_t coilFrom = polls / 4;
    const std::int64_t coilTo = polls * 3 / 4;
    std::int64_t poll = 0;
    for (auto run = RUN_STEP; run <= RUN_LENGTH; run += RUN_STEP) {
      // Posts one poll at a time until the clock passes this minute's end. `poll` keeps counting
      // across minutes, 120 per minute, so coilFrom and coilTo fall on the right instants.
      for (; Now() < time + run; ++poll) {
        // The coil's start is posted once, at the instant of its first winding sample.
        if (poll == coilFrom) {
          journal::CoilStarted started;
          started.time = Now();
          started.recipe = "Choke";
          started.krm = krm;
          started.rows = 4;
          writer->Post(started);
        }
        if (poll >= coilFrom && poll < coilTo) {
          // Winding samples are indexed from the coil's first poll out of coilTo − coilFrom polls.
          writer->Post(rig::WindingSample(Now(), poll - coilFrom, coilTo - coilFrom, 4));
        } else {
          rig::PostIdleSamples(*writer, Now(), Now() + rig::POLL_EVERY);
        }
        // The end is posted at the last winding poll, so the later polls are idle.
        if (poll == coilTo - 1)
          writer->Post(journal::CoilEnded{Now(), journal::Outcome::Completed});
        SetNow(Now() + rig::POLL_EVERY);
      }
      // Flushed before each check, so the view can read this minute's samples.
      writer->Flush();
      QVERIFY2(ShowsSpan(view, {Now() - 240min, Now()}),
               qPrintable(QStringLiteral("not following after %1 min").arg(run.count())));
      QVERIFY(view.Following());
    }
    const journal::SampleTrace& followed = view.Chart().Trace();
    QVERIFY(!followed.filled.empty());
    // The last filled bucket lies within a second of the clock, so the trace reaches the newest
    // samples.
    QVERIFY(followed.filled.back().last >= Now() - 1s);
    // After two hours of following, the view and the window hold the same objects and running
    // timers as at the start.
    QCOMPARE(Count(view), viewAtStart);
    QCOMPARE(Count(window), windowAtStart);

    // Every control of the view, pressed by its name, and what it did.
    windrel::testing::TempDir stick;
    struct Press {
      const char* name;
      std::function<bool()> acted;
    };
    // The clock no longer moves from here on, so every span is measured back from this fixed end.
    const journal::Time end = Now();
    TrendSpan wholeCoil;
    // True once any file with `extension` is in the export folder.
    const auto exported = [&stick](const char* extension) {
      for (const auto& entry : std::filesystem::directory_iterator(stick.Path())) {
        if (entry.path().extension() == extension) return true;
      }
      return false;
    };
    // Order matters, because each press starts from where the one before left the view. Zoom in
    // from 30 min halves the span about its middle, end − 15 min, giving end − 22.5 min to end −
    // 7.5 min. Coil opens coil 9, and its span is kept for Whole coil to return to.
    const std::vector<Press> viewPresses = {
        {"1 min",
         [&] {
           return ShowsSpan(view, {end - 1min, end});
         }},
        {"5 min",
         [&] {
           return ShowsSpan(view, {end - 5min, end});
         }},
        {"30 min",
         [&] {
           return ShowsSpan(view, {end - 30min, end});
         }},
        {"Zoom in",
         [&] {
           return !view.Following() && ShowsSpan(view, {end - 22min - 30s, end - 7min - 30s});
         }},
        {"Zoom out",
         [&] {
           return ShowsSpan(view, {end - 30min, end});
         }},
        {"240 min",
         [&] {
           return ShowsSpan(view, {end - 240min, end});
         }},
        {"Now",
         [&] {
           return view.Following() && ShowsSpan(view, {end - 240min, end});
         }},
        {"Export CSV", [&] { return exported(".csv"); }},
        {"Export PNG", [&] { return exported(".png"); }},
        {"Coil",
         [&] {
           if (!ShowsCoil(view, SHIFT_COILS + 1)) return false;
           wholeCoil = view.Chart().Span();
           return true;
         }},
        {"Earlier coil", [&] { return ShowsCoil(view, SHIFT_COILS); }},
        {"Later coil", [&] { return ShowsCoil(view, SHIFT_COILS + 1); }},
        {"Zoom in", [&] { return view.Chart().Span().Length() < 30min; }},
        {"Whole coil", [&] { return ShowsSpan(view, wholeCoil); }},
        {"Earlier coil", [&] { return ShowsCoil(view, SHIFT_COILS); }},
        {"Last coil", [&] { return ShowsCoil(view, SHIFT_COILS + 1); }},
        {"Live", [&] { return view.Mode() == TrendMode::Live; }},
        {"Close", [&] { return !view.isVisible(); }},
    };
    // The buttons of both modes are gathered, because some show only in Live and some only in
    // Coil.
    std::set<QString> viewButtons = ButtonNames(view);
    PressNamed(view, "Coil");
    QVERIFY(ShowsCoil(view, SHIFT_COILS + 1));
    for (const QString& name : ButtonNames(view)) viewButtons.insert(name);
    PressNamed(view, "Live");
    QVERIFY(ShowsSpan(view, {end - 240min, end}));
    // One folder answer is queued for each of the two exports in the list.
    for (int i = 0; i < 2; ++i) station.questions.folderPaths.push_back(stick.Path().string());
    std::set<QString> pressed;
    for (const Press& press : viewPresses) {
      QVERIFY2(PressNamed(view, press.name), press.name);
      QVERIFY2(QTest::qWaitFor(press.acted, PATIENCE_MS), press.name);
      pressed.insert(press.name);
    }
    QStringList missed;
    // Any enabled button found in either mode but left out of the list fails the test.
    for (const QString& name : viewButtons) {
      if (pressed.count(name) == 0) missed << name;
    }
    QVERIFY2(missed.isEmpty(), qPrintable("not pressed: " + missed.join(", ")));

    // Every control of the window that is there to press, and what it did.
    writer.reset();
    // WhenModal's flag for the modal dialog awaited by the current press; that press's `acted`
    // reads it.
    std::shared_ptr<bool> modal;
    int rows = 0;
    std::size_t keyboards = 0;
    std::size_t confirmations = 0;
    // The caption before Auto mode is pressed; the press must change it.
    const QString mode = station.Find<QPushButton>(controls::AUTO_MODE)->text();
    int tension = 0;
    const auto tensionShown = [&station] {
      return station.Find<QLineEdit>(controls::TENSION)->text().toInt();
    };
    struct WindowPress {
      QString name;
      std::function<void()> before;
      std::function<bool()> acted;
    };
    // Window buttons are pressed by the accessible name of the control behind each key, so the
    // list follows whatever captions the window shows.
    const auto name = [&station](std::string_view key) {
      return station.Find<QWidget>(key)->accessibleName();
    };
    const std::vector<WindowPress> windowPresses = {
        {name(controls::ABOUT), [&] { modal = WhenModal<CAboutDlg>([](CAboutDlg&) {}); },
         [&] { return *modal; }},
        {name(controls::PRODUCTION),
         [&] { modal = WhenModal<ProductionDlg>([](ProductionDlg&) {}); }, [&] { return *modal; }},
        {name(controls::TRENDS), [&] { modal = WhenModal<TrendsDlg>([](TrendsDlg&) {}); },
         [&] { return *modal; }},
        {name(controls::RESET),
         {},
         [&] { return station.Find<QLineEdit>(controls::COIL_COUNT)->text() == "0"; }},
        {name(controls::AUTO_MODE),
         {},
         [&] { return station.Find<QPushButton>(controls::AUTO_MODE)->text() != mode; }},
        {name(controls::HOME),
         {},
         [&] {
           // Home counts as done once a Command event with the text "Home" is in the station's
           // journal.
           for (const journal::Event& event : station.journal.Events(journal::EventKind::Command)) {
             if (event.text == "Home") return true;
           }
           return false;
         }},
        {name(controls::SAVE_COIL), [&] { keyboards = station.questions.keyboardRequests.size(); },
         [&] { return station.questions.keyboardRequests.size() == keyboards + 1; }},
        {name(controls::DELETE_COIL),
         [&] {
           // The coil the operator chose in the list, answered "No".
           auto* list = station.Find<QComboBox>(controls::COIL_LIST);
           // Choosing the first coil in the list and emitting activated acts as the operator's
           // choice, so Delete coil has a coil to ask about.
           list->setCurrentIndex(0);
           emit list->activated(0);
           confirmations = station.questions.yesNoQuestions.size();
         },
         [&] { return station.questions.yesNoQuestions.size() == confirmations + 1; }},
        {name(controls::ADD_ROW), [&] { rows = window.GridModel.rowCount(); },
         [&] { return window.GridModel.rowCount() == rows + 1; }},
        {name(controls::DELETE_ROW),
         [&] {
           // The added row, tapped in the grid.
           auto* grid = station.Find<QTableView>(controls::RECIPE_GRID);
           // `rows` holds the count from before Add row, so index `rows` is the row just added.
           const QModelIndex added = grid->model()->index(rows, 0);
           grid->scrollTo(added);
           QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                             grid->visualRect(added).center());
         },
         [&] { return window.GridModel.rowCount() == rows; }},
        {name(controls::TOP_GOING),
         {},
         [&] { return station.Find<QAbstractButton>(controls::TOP_GOING)->isChecked(); }},
        {name(controls::TOP_COMING),
         {},
         [&] { return station.Find<QAbstractButton>(controls::TOP_COMING)->isChecked(); }},
        {name(controls::SET_DIRECTION), {}, [&] { return station.Enabled(controls::RUN_COIL); }},
        {"More Tension", [&] { tension = tensionShown(); },
         [&] { return tensionShown() == tension + 1; }},
        {"Less Tension", {}, [&] { return tensionShown() == tension; }},
    };
    // Taken before any press, so buttons that a press hides or disables are still required.
    const std::set<QString> windowButtons = ButtonNames(window);
    pressed.clear();
    for (const WindowPress& press : windowPresses) {
      // `before` records the baseline or arms the modal watch before the click, so `acted`
      // compares against the state from before the press.
      if (press.before) press.before();
      QVERIFY2(PressNamed(window, press.name), qPrintable(press.name));
      QVERIFY2(QTest::qWaitFor(press.acted, PATIENCE_MS), qPrintable(press.name));
      pressed.insert(press.name);
    }
    missed.clear();
    for (const QString& button : windowButtons) {
      if (pressed.count(button) == 0) missed << button;
    }
    QVERIFY2(missed.isEmpty(), qPrintable("not pressed: " + missed.join(", ")));
  }
};

// Builds the application that the widgets need and runs the test's slots.
QTEST_MAIN(TrendsLongRunTest)
#include "TrendsLongRun_test.moc"
