// The Trends view as the operator works it on the offscreen platform, over a journal of a half
// hour at the machine: Live over the span chosen and following the clock, a pan or a zoom that
// stops following and "Now" that follows again, Coil with the coil's line, its recipe's rows
// and the coils before and after it, a tapped time selecting its row, the export of the trace
// and of the picture (and the folders it refuses), and a journal or coil that is not there.
// With WINDREL_SCREENSHOT_DIR set, the view is saved there in both modes for a person to look
// at.
#include <QAbstractButton>
#include <QDateTime>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableView>
#include <QtTest>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <numeric>

#include "GridCells.h"
#include "JournalTexts.h"
#include "JournalWriter.h"
#include "RecipeFile.h"
#include "ScriptedQuestions.h"
#include "TempDir.h"
#include "TrendChart.h"
#include "TrendCsv.h"
#include "TrendRowsModel.h"
#include "TrendShift.h"
#include "TrendsDlg.h"

using namespace windrel;
using windrel::testing::ScriptedQuestions;
using windrel::testing::TempDir;
using windrel::testing::TrendShift;
using windrel::trends::TrendSpan;

namespace {

using namespace std::chrono_literals;

// A loaded machine takes a while; a lost answer fails the test rather than hanging it.
constexpr int PATIENCE_MS = 20000;

// Adds up the samples in the filled buckets. Tests compare this total with TrendShift::SamplesIn
// for the same span.
std::int64_t SamplesIn(const journal::SampleTrace& trace) {
  return std::accumulate(
      trace.filled.begin(), trace.filled.end(), std::int64_t{0},
      [](std::int64_t sum, const journal::SampleBucket& bucket) { return sum + bucket.samples; });
}

// fromMSecsSinceEpoch gives local time, so the export's file name carries the station's local
// clock, down to the second.
QString Stamp(journal::Time time) {
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
  return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("yyyyMMdd-HHmmss"));
}

}  // namespace

class TrendsViewTest : public QObject {
  Q_OBJECT

 private:
  // Holds the shared journal, written once in initTestCase and only read afterwards.
  TempDir dir_;
  TrendShift shift_;
  std::string journal_;
  ScriptedQuestions questions_;
  // The view's clock. init sets it to the shift's end, and a test moves the view's time by
  // assigning to it.
  journal::Time now_;

  // The view's clock reads now_, so tests move time without waiting. `before` runs before the view
  // is shown, which lets ShowCoil pick the first mode.
  std::unique_ptr<TrendsDlg> Open(const std::string& path,
                                  const std::function<void(TrendsDlg&)>& before = {}) {
    auto dialog = std::make_unique<TrendsDlg>(path, questions_);
    dialog->SetClock([this] { return now_; });
    dialog->SetRefreshInterval(20ms);
    dialog->SetRowHeadings(QStringLiteral("Position (Turns)"), QStringLiteral("Spindle (RPM)"));
    if (before) before(*dialog);
    // The station's screen; the offscreen platform's own is smaller.
    dialog->resize(1024, 738);
    dialog->show();
    if (!QTest::qWaitForWindowExposed(dialog.get())) qWarning("the dialog was not shown");
    return dialog;
  }
  std::unique_ptr<TrendsDlg> Open(const std::function<void(TrendsDlg&)>& before = {}) {
    return Open(journal_, before);
  }

  // Warns instead of failing; callers decide whether a missing control fails the test.
  template <typename T = QWidget>
  static T* Find(QWidget& dialog, const QString& name) {
    T* found = dialog.findChild<T*>(name);
    if (!found) qWarning("no control %s", qPrintable(name));
    return found;
  }
  // A failing QVERIFY here returns from Press only. The failure is still recorded, and the caller
  // goes on.
  static void Press(QWidget& dialog, const QString& caption) {
    auto* button = Find<QPushButton>(dialog, caption);
    QVERIFY(button);
    QVERIFY2(button->isEnabled(), qPrintable(caption));
    QTest::mouseClick(button, Qt::LeftButton);
  }
  static bool Enabled(QWidget& dialog, const QString& caption) {
    auto* button = Find<QPushButton>(dialog, caption);
    return button && button->isEnabled();
  }
  static QString Text(QWidget& dialog, const QString& name) {
    auto* label = Find<QLabel>(dialog, name);
    return label ? label->text() : QString();
  }
  // Waits until the chart holds a trace of exactly `span`.
  static bool ShowsSpan(TrendsDlg& dialog, const TrendSpan& span) {
    return QTest::qWaitFor(
        [&] {
          const journal::SampleTrace& trace = dialog.Chart().Trace();
          return trace.from == span.from && trace.to == span.to;
        },
        PATIENCE_MS);
  }
  // Waits until the view shows coil `number`.
  static bool ShowsCoil(TrendsDlg& dialog, std::int64_t number) {
    return QTest::qWaitFor([&] { return dialog.ShownCoil() == number; }, PATIENCE_MS);
  }
  // Waits for an answer after those already shown.
  static bool NextAnswer(TrendsDlg& dialog) {
    const std::uint64_t shown = dialog.AnswersShown();
    return QTest::qWaitFor([&] { return dialog.AnswersShown() > shown; }, PATIENCE_MS);
  }
  // Sent directly, so the move events carry the held left button that a drag needs.
  static void Mouse(trends::TrendChart& chart, QEvent::Type type, QPointF at,
                    Qt::MouseButton button, Qt::MouseButtons held) {
    QMouseEvent event(type, at, chart.mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(&chart, &event);
  }
  // The chart's point of `time`, in the middle of its spindle speed lane.
  static QPointF PointOf(trends::TrendChart& chart, journal::Time time) {
    const QRect plot = chart.PlotRect();
    const TrendSpan span = chart.Span();
    const double share = std::chrono::duration<double>(time - span.from).count() /
                         std::chrono::duration<double>(span.to - span.from).count();
    return {plot.left() + share * plot.width(),
            static_cast<double>(chart.LaneRect(trends::TrendLane::SpindleSpeed).center().y())};
  }
  // The short wait lets pending painting run before the window is grabbed.
  static void SaveIfAsked(QWidget& window, const QString& name) {
    const QString folder = qEnvironmentVariable("WINDREL_SCREENSHOT_DIR");
    if (folder.isEmpty()) return;
    QTest::qWait(50);
    window.grab().save(folder + "/" + name);
  }
  // On failure, shows the text of the last message box.
  void NoMessages() {
    QVERIFY2(questions_.messageBoxes.empty(),
             questions_.messageBoxes.empty() ? "" : questions_.messageBoxes.back().first.c_str());
  }
  QString LastMessage() const {
    return questions_.messageBoxes.empty()
               ? QString()
               : QString::fromStdString(questions_.messageBoxes.back().first);
  }

 private slots:
  // Written once; every test reads the same journal, and only init resets the clock and answers
  // between tests.
  void initTestCase() {
    journal_ = dir_.File("journal.db");
    const Status written = shift_.Write(journal_);
    QVERIFY2(written.IsOk(), written.Reason().c_str());
  }
  void init() {
    questions_ = ScriptedQuestions();
    now_ = shift_.end;
  }

  // Both modes are checked. Each visible button is named by its caption, is at least 44 px tall
  // and lies inside the 1024×738 dialog.
  void everyControlIsNamedByItsCaptionAndFitsTheScreen() {
    auto dialog = Open();
    QCOMPARE(dialog->windowTitle(), QString(TRENDS_CAPTION));
    QVERIFY(ShowsSpan(*dialog, {now_ - 5min, now_}));
    for (const bool coil : {false, true}) {
      if (coil) {
        Press(*dialog, "Coil");
        QVERIFY(ShowsCoil(*dialog, 2));
      }
      const auto buttons = dialog->findChildren<QAbstractButton*>();
      QVERIFY(buttons.size() >= 14);
      for (const QAbstractButton* button : buttons) {
        if (!button->isVisibleTo(dialog.get())) continue;
        QCOMPARE(button->accessibleName(), button->text());
        QCOMPARE(button->objectName(), button->text());
        QVERIFY2(button->height() >= 44, qPrintable(button->text()));
        const QRect inDialog(button->mapTo(dialog.get(), QPoint(0, 0)), button->size());
        QVERIFY2(dialog->rect().contains(inDialog), qPrintable(button->text()));
      }
      for (const char* line : {"Shown", "Marked Values", "Note", "Rows Of"}) {
        auto* label = Find<QLabel>(*dialog, line);
        QVERIFY(label);
        QCOMPARE(label->accessibleName(), label->text());
      }
      QVERIFY(!Find<QWidget>(*dialog, "Trend Chart")->accessibleName().isEmpty());
      QVERIFY(Find<QWidget>(*dialog, "Recipe Rows")->isVisibleTo(dialog.get()));
      // The shift ends idle, so Live has no coil running; in Coil mode the rows are those of coil
      // 2.
      QCOMPARE(Find<QLabel>(*dialog, "Rows Of")->text(),
               coil ? QStringLiteral("Rows of coil 2") : QStringLiteral("No coil running"));
      SaveIfAsked(*dialog, coil ? "trends-coil.png" : "trends-live.png");
    }
  }

  // The view opens in Live, following over 5 minutes, so Now has nothing to do and is disabled.
  void liveShowsTheSpanChosenAndFollowsTheClock() {
    auto dialog = Open();
    QCOMPARE(dialog->Mode(), TrendMode::Live);
    QVERIFY(ShowsSpan(*dialog, {now_ - 5min, now_}));
    QVERIFY(dialog->Following());
    QVERIFY(!Enabled(*dialog, "Now"));
    QVERIFY2(Text(*dialog, "Shown").contains("following"), qPrintable(Text(*dialog, "Shown")));

    struct Case {
      const char* button;
      std::chrono::minutes length;
    };
    // Ends on 5 min, so the view is left as it opened.
    const Case cases[] = {{"1 min", 1min}, {"30 min", 30min}, {"240 min", 240min}, {"5 min", 5min}};
    for (const Case& chosen : cases) {
      Press(*dialog, chosen.button);
      QVERIFY2(ShowsSpan(*dialog, {now_ - chosen.length, now_}), chosen.button);
      QCOMPARE(dialog->LiveLength(), chosen.length);
      // One bucket per plot column, and the sample totals must match the journal's exactly.
      QCOMPARE(dialog->Chart().Trace().buckets, dialog->Chart().PlotColumns());
      QCOMPARE(SamplesIn(dialog->Chart().Trace()), shift_.SamplesIn(now_ - chosen.length, now_));
      for (const Case& other : cases) {
        QCOMPARE(Find<QPushButton>(*dialog, other.button)->isChecked(),
                 other.length == chosen.length);
      }
    }

    // The clock moves on and the view with it, once a refresh has come.
    now_ -= 7min;
    QVERIFY(ShowsSpan(*dialog, {now_ - 5min, now_}));
    QCOMPARE(SamplesIn(dialog->Chart().Trace()), shift_.SamplesIn(now_ - 5min, now_));
    QVERIFY(dialog->Following());
  }

  void aZoomOrAPanStopsFollowingAndNowFollowsAgain() {
    struct Case {
      const char* how;
      std::function<void(TrendsDlg&)> move;
    };
    // Each case moves the view differently; a drag is 20 moves of 10 px, 200 px in all.
    const Case cases[] = {
        {"Zoom in", [](TrendsDlg& dialog) { Press(dialog, "Zoom in"); }},
        {"Zoom out", [](TrendsDlg& dialog) { Press(dialog, "Zoom out"); }},
        {"a drag",
         [](TrendsDlg& dialog) {
           trends::TrendChart& chart = dialog.Chart();
           const QPointF start = chart.PlotRect().center();
           Mouse(chart, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
           for (int step = 1; step <= 20; ++step) {
             Mouse(chart, QEvent::MouseMove, start + QPointF(10 * step, 0), Qt::NoButton,
                   Qt::LeftButton);
           }
           Mouse(chart, QEvent::MouseButtonRelease, start + QPointF(200, 0), Qt::LeftButton, {});
         }},
    };
    for (const Case& way : cases) {
      // Each case opens a fresh view at the shift's end, because the previous one moved the clock.
      now_ = shift_.end;
      auto dialog = Open();
      QVERIFY(ShowsSpan(*dialog, {now_ - 5min, now_}));
      way.move(*dialog);
      QVERIFY2(!dialog->Following(), way.how);
      QVERIFY(Enabled(*dialog, "Now"));
      const TrendSpan moved = dialog->Chart().Span();
      QVERIFY2(moved != (TrendSpan{now_ - 5min, now_}), way.how);
      QVERIFY2(ShowsSpan(*dialog, moved), way.how);
      QCOMPARE(SamplesIn(dialog->Chart().Trace()), shift_.SamplesIn(moved.from, moved.to));
      QVERIFY2(Text(*dialog, "Shown").contains("tap Now"), qPrintable(Text(*dialog, "Shown")));

      // The clock moves on; the view stays where the operator put it.
      now_ -= 1min;
      QTest::qWait(200);
      QCOMPARE(dialog->Chart().Span(), moved);

      Press(*dialog, "Now");
      QVERIFY2(ShowsSpan(*dialog, {now_ - 5min, now_}), way.how);
      QVERIFY(dialog->Following());
      QVERIFY(!Enabled(*dialog, "Now"));
    }
  }

  // Coil opens on the last coil, coil 2. Earlier coil is disabled on coil 1 and Later coil on coil
  // 2.
  void coilShowsTheLastCoilItsRowsAndTheCoilsBeforeAndAfter() {
    auto dialog = Open();
    Press(*dialog, "Coil");
    QCOMPARE(dialog->Mode(), TrendMode::Coil);
    QVERIFY(ShowsCoil(*dialog, 2));
    QVERIFY(Find<QPushButton>(*dialog, "Coil")->isChecked());
    QVERIFY(!Find<QPushButton>(*dialog, "Live")->isChecked());

    struct Step {
      const char* press;  // nullptr: as opened
      std::int64_t coil;
      bool earlier;
      bool later;
    };
    const Step steps[] = {
        {nullptr, 2, true, false},      {"Earlier coil", 1, false, true},
        {"Later coil", 2, true, false}, {"Earlier coil", 1, false, true},
        {"Last coil", 2, true, false},
    };
    TrendRowsModel& rows = dialog->Rows();
    for (const Step& step : steps) {
      if (step.press) {
        Press(*dialog, step.press);
        QVERIFY2(ShowsCoil(*dialog, step.coil), step.press);
      }
      const testing::ShiftCoil& coil = step.coil == 1 ? shift_.first : shift_.second;
      // A coil's span ends 1 ms after its end, so the half-open span still holds the sample taken
      // at the end.
      QVERIFY(ShowsSpan(*dialog, {coil.posted.started, coil.posted.ended + 1ms}));
      QCOMPARE(SamplesIn(dialog->Chart().Trace()), coil.posted.samples);
      QCOMPARE(Enabled(*dialog, "Earlier coil"), step.earlier);
      QCOMPARE(Enabled(*dialog, "Later coil"), step.later);
      const QString line = Text(*dialog, "Shown");
      // The Shown line names the coil, its recipe, its outcome, its start and its end.
      for (const QString& part :
           {QStringLiteral("Coil %1").arg(step.coil), QString::fromStdString(coil.recipe),
            QStringLiteral("Completed"), journal::LocalTimeText(coil.posted.started),
            journal::EndTimeText(coil.posted.started, coil.posted.ended)}) {
        QVERIFY2(line.contains(part), qPrintable(line + " lacks " + part));
      }
      QCOMPARE(rows.rowCount(), static_cast<int>(coil.rows.size()));
      for (int row = 0; row < rows.rowCount(); ++row) {
        const GridRowTexts cells = FormatGridRow(coil.rows[static_cast<std::size_t>(row)]);
        // The row column counts from 0, and the position and speed texts are the grid's own
        // formatting of the recipe row.
        QCOMPARE(rows.index(row, TrendRowsModel::ROW).data().toString(), QString::number(row));
        QCOMPARE(rows.index(row, TrendRowsModel::POSITION).data().toString(),
                 QString::fromStdString(cells[0]));
        QCOMPARE(rows.index(row, TrendRowsModel::SPEED).data().toString(),
                 QString::fromStdString(cells[2]));
      }
    }
    QCOMPARE(rows.headerData(TrendRowsModel::ROW, Qt::Horizontal).toString(), "Row");
    QCOMPARE(rows.headerData(TrendRowsModel::POSITION, Qt::Horizontal).toString(),
             "Position (Turns)");
    QCOMPARE(rows.headerData(TrendRowsModel::SPEED, Qt::Horizontal).toString(), "Spindle (RPM)");
    NoMessages();
  }

  // Coil 1 is chosen before the view is shown, so it opens in Coil mode on it.
  void zoomingIntoACoilStaysInItAndWholeCoilShowsAllOfIt() {
    auto dialog = Open([](TrendsDlg& trends) { trends.ShowCoil(1); });
    const rig::PostedCoil& coil = shift_.first.posted;
    const TrendSpan whole{coil.started, coil.ended + 1ms};
    QVERIFY(ShowsSpan(*dialog, whole));
    QVERIFY(!Enabled(*dialog, "Whole coil"));
    Press(*dialog, "Zoom in");
    const TrendSpan zoomed = dialog->Chart().Span();
    QVERIFY(ShowsSpan(*dialog, zoomed));
    // Zoom in halves the span, within a millisecond of rounding.
    QVERIFY(std::chrono::abs(zoomed.Length() - whole.Length() / 2) <= 1ms);
    QCOMPARE(SamplesIn(dialog->Chart().Trace()), shift_.SamplesIn(zoomed.from, zoomed.to));
    QVERIFY(Enabled(*dialog, "Whole coil"));
    // Zooming out past the whole coil stops at it.
    Press(*dialog, "Zoom out");
    Press(*dialog, "Zoom out");
    QCOMPARE(dialog->Chart().Span(), whole);
    Press(*dialog, "Zoom in");
    QVERIFY(ShowsSpan(*dialog, dialog->Chart().Span()));
    Press(*dialog, "Whole coil");
    QVERIFY(ShowsSpan(*dialog, whole));
    QTRY_VERIFY(!Enabled(*dialog, "Whole coil"));
    QCOMPARE(dialog->ShownCoil(), std::optional<std::int64_t>(1));
  }

  // Coil 1's four rows run a minute each, so the taps at 30, 90, 150 and 210 s fall in rows 0 to
  // 3.
  void tappingATimeSelectsTheRowThatRanThereAndShowsItsValues() {
    auto dialog = Open([](TrendsDlg& trends) { trends.ShowCoil(1); });
    const rig::PostedCoil& coil = shift_.first.posted;
    QVERIFY(ShowsSpan(*dialog, {coil.started, coil.ended + 1ms}));
    auto* table = Find<QTableView>(*dialog, "Recipe Rows");
    QVERIFY(table);
    trends::TrendChart& chart = dialog->Chart();
    // The coil's four rows run a minute each; each is tapped in its middle, last first.
    for (int row : {3, 0, 2, 1}) {
      const journal::Time time = coil.started + std::chrono::seconds(60 * row + 30);
      const QPointF at = PointOf(chart, time);
      Mouse(chart, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
      Mouse(chart, QEvent::MouseButtonRelease, at, Qt::LeftButton, {});
      QVERIFY(chart.MarkedTime().has_value());
      // The marked time may sit up to 2 s from the tapped time, since a tap lands on a pixel.
      QVERIFY(std::chrono::abs(*chart.MarkedTime() - time) < 2s);
      const QModelIndexList selected = table->selectionModel()->selectedRows();
      QCOMPARE(selected.size(), 1);
      QCOMPARE(selected.front().row(), row);
      const QString values = Text(*dialog, "Marked Values");
      QCOMPARE(values, chart.MarkedValuesText());
      QVERIFY2(values.contains(QStringLiteral("Row %1").arg(row)), qPrintable(values));
    }
    SaveIfAsked(*dialog, "trends-coil-marked.png");
  }

  void liveShowsTheRowsOfTheCoilRunningAndATapInItSelectsItsRow() {
    TempDir other;
    const std::string path = other.File("journal.db");
    TrendShift running;
    const Status made = running.Write(path);
    QVERIFY2(made.IsOk(), made.Reason().c_str());
    {
      // Coil 3 (the first coil's recipe) runs for the last two minutes, one row a minute.
      journal::WriterOptions options;
      options.path = path;
      // The writer's clock is 2 minutes past the shift, the end of the running coil.
      options.now = [&running] { return running.end + 2min; };
      journal::JournalWriter writer(options);
      std::vector<std::byte> krm;
      QVERIFY(
          EncodeRecipe(12, 1.5f, 0, std::vector<std::int32_t>{40}, running.first.rows, krm).IsOk());
      journal::CoilStarted coil;
      coil.time = running.end;
      coil.recipe = running.first.recipe;
      coil.krm = krm;
      writer.Post(coil);
      // 240 polls of 500 ms fill the 2 minutes, indexed out of 480.
      for (int poll = 0; poll < 240; ++poll) {
        writer.Post(rig::WindingSample(running.end + poll * rig::POLL_EVERY, poll, 480, 4));
      }
      writer.Flush();
    }
    // The view's clock matches the writer's, so coil 3 is still running in Live.
    now_ = running.end + 2min;
    auto dialog = Open(path);
    QVERIFY(ShowsSpan(*dialog, {now_ - 5min, now_}));
    QTRY_COMPARE_WITH_TIMEOUT(Find<QLabel>(*dialog, "Rows Of")->text(),
                              QStringLiteral("Rows of coil 3, running"), PATIENCE_MS);
    QCOMPARE(dialog->Rows().rowCount(), static_cast<int>(running.first.rows.size()));
    auto* table = Find<QTableView>(*dialog, "Recipe Rows");
    trends::TrendChart& chart = dialog->Chart();
    struct Tap {
      std::chrono::seconds after;  // the coil's start
      int row;                     // -1: none selected
    };
    // Rows 0 and 1 ran a minute each; before the coil the machine stood idle.
    for (const Tap tap : {Tap{30s, 0}, Tap{90s, 1}, Tap{-60s, -1}}) {
      const QPointF at = PointOf(chart, running.end + tap.after);
      Mouse(chart, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
      Mouse(chart, QEvent::MouseButtonRelease, at, Qt::LeftButton, {});
      const QModelIndexList selected = table->selectionModel()->selectedRows();
      if (tap.row < 0) {
        QVERIFY(selected.isEmpty());
      } else {
        QCOMPARE(selected.size(), 1);
        QCOMPARE(selected.front().row(), tap.row);
      }
    }
    SaveIfAsked(*dialog, "trends-live-coil.png");
  }

  // Each export asks for a folder, takes the queued answer and names its file after the coil. A
  // name already taken gets a -2 suffix.
  void exportWritesTheShownTraceAndPictureWholeAndNeverOverAnEarlierFile() {
    TempDir stick;
    auto dialog = Open([](TrendsDlg& trends) { trends.ShowCoil(2); });
    QVERIFY(ShowsCoil(*dialog, 2));
    const rig::PostedCoil& coil = shift_.second.posted;
    QVERIFY(ShowsSpan(*dialog, {coil.started, coil.ended + 1ms}));

    struct Case {
      const char* button;
      const char* file;
    };
    const Case cases[] = {
        {"Export CSV", "trend-coil-2.csv"},
        {"Export PNG", "trend-coil-2.png"},
        {"Export CSV", "trend-coil-2-2.csv"},
    };
    for (const Case& expected : cases) {
      questions_.folderPaths.push_back(stick.Path().string());
      Press(*dialog, expected.button);
      const std::string path = stick.File(expected.file);
      QVERIFY2(std::filesystem::exists(path), expected.file);
      QVERIFY2(LastMessage().contains(QString::fromStdString(path)), qPrintable(LastMessage()));
      QVERIFY(LastMessage().startsWith("Exported the "));
    }
    // Three exports mean three folder requests, and the first request carries the folder dialog's
    // title.
    QCOMPARE(questions_.folderRequests.size(), 3u);
    QVERIFY(QString::fromStdString(questions_.folderRequests[0]).startsWith("Export To Folder|"));

    const std::string csv = windrel::testing::ReadText(stick.File("trend-coil-2.csv"));
    QCOMPARE(csv, trends::TrendCsv(dialog->Chart().Trace()));
    QCOMPARE(windrel::testing::ReadText(stick.File("trend-coil-2-2.csv")), csv);
    QImage picture(QString::fromStdString(stick.File("trend-coil-2.png")));
    QVERIFY(!picture.isNull());
    // The picture is the chart at device pixels.
    QCOMPARE(picture.size(), dialog->Chart().size() * dialog->Chart().devicePixelRatio());
    // Nothing but the files told: no temporary file left behind.
    QCOMPARE(stick.Entries(), (std::vector<std::string>{"trend-coil-2-2.csv", "trend-coil-2.csv",
                                                        "trend-coil-2.png"}));

    // Live: named after the moment.
    Press(*dialog, "Live");
    QVERIFY(ShowsSpan(*dialog, {now_ - 5min, now_}));
    questions_.folderPaths.push_back(stick.Path().string());
    Press(*dialog, "Export PNG");
    const QString live = QStringLiteral("trend-live-") + Stamp(now_) + QStringLiteral(".png");
    QVERIFY2(std::filesystem::exists(stick.Path() / live.toStdString()), qPrintable(live));

    // A cancelled folder choice writes and tells nothing.
    const std::size_t told = questions_.messageBoxes.size();
    Press(*dialog, "Export CSV");
    QCOMPARE(questions_.messageBoxes.size(), told);
    QCOMPARE(stick.Entries().size(), 4u);
  }

  void exportRefusesAFolderItCannotWriteAndSaysWhy() {
    TempDir stick;
    windrel::testing::WriteText(stick.Path() / "a-file", "not a folder");
    struct Case {
      std::string folder;
      const char* reason;
    };
    // A path that does not exist and a plain file are both refused as not a folder.
    const Case cases[] = {
        {stick.File("gone"), "there is no folder"},
        {stick.File("a-file"), "there is no folder"},
        // No one may make files there, not even root.
        {"/sys", "cannot create a temporary file"},
    };
    auto dialog = Open([](TrendsDlg& trends) { trends.ShowCoil(2); });
    QVERIFY(ShowsCoil(*dialog, 2));
    // Both exports are tried for each refused folder, and each message must name the folder and
    // the reason.
    for (const Case& refused : cases) {
      for (const char* button : {"Export CSV", "Export PNG"}) {
        questions_.folderPaths.push_back(refused.folder);
        Press(*dialog, button);
        const QString told = LastMessage();
        QVERIFY2(told.startsWith("The ") && told.contains("could not be exported: "),
                 qPrintable(told));
        QVERIFY2(told.contains(refused.reason), qPrintable(told));
        QVERIFY2(told.contains(QString::fromStdString(refused.folder)), qPrintable(told));
      }
    }
    // Refused exports leave nothing behind, not even a temporary file.
    QCOMPARE(stick.Entries(), std::vector<std::string>{"a-file"});
  }

  // With no journal file, both modes show a note instead of an error box, and no coil is shown.
  void aJournalNotThereYetIsANoteAndTheViewStartsOnceItIsWritten() {
    TempDir other;
    const std::string path = other.File("journal.db");
    auto dialog = Open(path);
    QVERIFY(NextAnswer(*dialog));
    QTRY_VERIFY_WITH_TIMEOUT(Text(*dialog, "Note").contains("no production journal yet"),
                             PATIENCE_MS);
    QVERIFY(dialog->Chart().Trace().filled.empty());
    NoMessages();

    Press(*dialog, "Coil");
    QVERIFY(NextAnswer(*dialog));
    QVERIFY(Text(*dialog, "Note").contains("no production journal yet"));
    QVERIFY(!dialog->ShownCoil());

    TrendShift written;
    const Status made = written.Write(path);
    QVERIFY2(made.IsOk(), made.Reason().c_str());
    // Pressing Live after the journal is written loads it; the samples appear and the note clears.
    Press(*dialog, "Live");
    QVERIFY(ShowsSpan(*dialog, {now_ - 5min, now_}));
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->Chart().Trace().filled.empty(), PATIENCE_MS);
    QCOMPARE(Text(*dialog, "Note"), QString());
    NoMessages();
  }

  // An unknown coil leaves the view with no coil and a note; Last coil then shows coil 2 and
  // clears the note.
  void aCoilNotOnRecordIsToldAndTheCoilShownStays() {
    auto dialog = Open([](TrendsDlg& trends) { trends.ShowCoil(99); });
    QTRY_VERIFY_WITH_TIMEOUT(Text(*dialog, "Note").contains("no coil 99"), PATIENCE_MS);
    QVERIFY(!dialog->ShownCoil());
    Press(*dialog, "Last coil");
    QVERIFY(ShowsCoil(*dialog, 2));
    QCOMPARE(Text(*dialog, "Note"), QString());
    NoMessages();
  }
};

QTEST_MAIN(TrendsViewTest)
#include "TrendsView_test.moc"
