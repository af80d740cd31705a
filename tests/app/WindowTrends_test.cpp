// The ways to the Trends view: the "Trends" button of the operator window's History group,
// beside "Production", opening the view modally on the window's journal, and the "Trends"
// button of a coil's details in the Production view, opening it on that coil.
#include <QGroupBox>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>

#include "CoilDetailsDlg.h"
#include "CoilListModel.h"
#include "OperatorControls.h"
#include "ProductionDlg.h"
#include "StationFixture.h"
#include "TrendChart.h"
#include "TrendRowsModel.h"
#include "TrendShift.h"
#include "TrendsDlg.h"
#include "WhenModal.h"

using namespace windrel;
using windrel::testing::Station;
using windrel::testing::TrendShift;
using windrel::testing::WhenModal;

namespace {

// Bound in milliseconds for each wait on a state below; each wait ends as soon as its condition
// holds, so the bound only matters on a slow machine.
constexpr int PATIENCE_MS = 20000;

// Clicks the child of dialog whose object name is caption. If the button is missing, hidden or
// disabled, QVERIFY2 records the failure and returns from Press, so no click happens and the
// caller goes on.
void Press(QWidget& dialog, const char* caption) {
  auto* button = dialog.findChild<QPushButton*>(caption);
  QVERIFY2(button, caption);
  QVERIFY2(button->isVisible() && button->isEnabled(), caption);
  QTest::mouseClick(button, Qt::LeftButton);
}

}  // namespace

// QTEST_MAIN runs each private slot as one test case, and each builds its own Station, so no state
// passes from one case to the next.
class WindowTrendsTest : public QObject {
  Q_OBJECT

 private slots:
  // Checks the caption, the accessible name, the placement inside "History Group", the enabled
  // state and a touch height of at least 44 pixels.
  void theButtonIsBesideProductionInTheHistoryGroup() {
    Station station;
    station.Start();
    auto* trends = station.Find<QPushButton>(controls::TRENDS);
    auto* production = station.Find<QPushButton>(controls::PRODUCTION);
    QVERIFY(trends && production);
    QCOMPARE(trends->text(), QStringLiteral("Trends"));
    QCOMPARE(trends->accessibleName(), QStringLiteral("Trends"));
    QVERIFY(station.Find<QGroupBox>("History Group")->isAncestorOf(trends));
    QVERIFY(trends->isEnabled());
    QVERIFY(trends->height() >= 44);
    // Beside it: the same row, to its right.
    QCOMPARE(trends->geometry().top(), production->geometry().top());
    // Strictly past production's right edge, so the two buttons cannot overlap.
    QVERIFY(trends->geometry().left() > production->geometry().right());
  }

  void itOpensTheViewLiveOnTheWindowsJournal() {
    Station station;
    TrendShift shift;
    // The journal is written before Start, and the check after Start requires the window to report
    // that same path.
    const std::string journal = station.dir.File("journal.db");
    const Status written = shift.Write(journal);
    QVERIFY2(written.IsOk(), written.Reason().c_str());
    CWinderDlg& window = station.Start();
    QCOMPARE(window.JournalPath(), journal);

    bool followed = false;
    QString positionHeading;
    // The callback runs while the dialog is open modally, so every check on it happens inside, and
    // results are copied out to followed and positionHeading for the checks after the press.
    auto seen = WhenModal<TrendsDlg>([&](TrendsDlg& trends) {
      QVERIFY(trends.isModal());
      QCOMPARE(trends.Mode(), TrendMode::Live);
      // The journal's samples are hours old to the real clock: the view reads the span up to
      // now, which holds none of them, and says nothing about it.
      followed = QTest::qWaitFor([&] { return trends.AnswersShown() > 0; }, PATIENCE_MS) &&
                 trends.Following();
      positionHeading =
          trends.Rows().headerData(TrendRowsModel::POSITION, Qt::Horizontal).toString();
      Press(trends, "Close");
      QVERIFY(!trends.isVisible());
    });
    // The press opens the dialog and the hooked callback above closes it; QVERIFY(*seen) then
    // requires that the dialog was shown at all.
    station.Press(controls::TRENDS);
    QVERIFY(*seen);
    QVERIFY(followed);
    // The grid's own heading of the column.
    QCOMPARE(positionHeading, window.GridModel.GetColumnHeading(0));
    QVERIFY(station.questions.messageBoxes.empty());
  }

  // Walks from Production to a coil row, then to that coil's details, then to Trends. Each hook is
  // registered before the press or click that opens its dialog, which is why the hooks nest from
  // the outside in.
  void aCoilsDetailsOpenTheViewOnThatCoil() {
    Station station;
    TrendShift shift;
    const std::string journal = station.dir.File("journal.db");
    const Status written = shift.Write(journal);
    QVERIFY2(written.IsOk(), written.Reason().c_str());
    station.Start();

    std::optional<std::int64_t> shown;
    int rows = -1;
    journal::SampleTrace trace;
    auto production = WhenModal<ProductionDlg>([&](ProductionDlg& view) {
      auto* coils = view.findChild<QTableView*>("Coils");
      QVERIFY(coils);
      // The coil model is read only once the view has stopped being busy.
      QVERIFY(QTest::qWaitFor([&view] { return !view.Busy(); }, PATIENCE_MS));
      // Newest first: coil 1 is the second row.
      QCOMPARE(view.CoilModel().CoilAt(1).number, 1);
      auto details = WhenModal<CoilDetailsDlg>([&](CoilDetailsDlg& coil) {
        auto trends = WhenModal<TrendsDlg>([&](TrendsDlg& opened) {
          // The dialog sets its coil after it opens, so the test waits until ShownCoil holds a
          // value before reading the rows and the chart.
          QVERIFY(QTest::qWaitFor([&] { return opened.ShownCoil().has_value(); }, PATIENCE_MS));
          shown = opened.ShownCoil();
          rows = opened.Rows().rowCount();
          trace = opened.Chart().Trace();
          Press(opened, "Close");
        });
        Press(coil, "Trends");
        QVERIFY(*trends);
        Press(coil, "Close");
      });
      // Clicks the centre of the cell in row 1, column 1, the row the check above ties to coil 1,
      // which opens that coil's details.
      QTest::mouseClick(coils->viewport(), Qt::LeftButton, {},
                        coils->visualRect(coils->model()->index(1, 1)).center());
      QVERIFY(*details);
      Press(view, "Close");
    });
    station.Press(controls::PRODUCTION);
    QVERIFY(*production);
    QCOMPARE(shown, std::optional<std::int64_t>(1));
    // The rows must equal the fixture's first coil, and the trace must start at that coil's posted
    // start.
    QCOMPARE(rows, static_cast<int>(shift.first.rows.size()));
    QCOMPARE(trace.from, shift.first.posted.started);
    QVERIFY(!trace.filled.empty());
  }

  // Without an opener the Trends button exists but stays hidden. SetTrendsOpener shows it, and a
  // click hands the coil's number, 5, to the opener.
  void aCoilsDetailsWithoutAViewToOpenHaveNoTrendsButton() {
    journal::JournalReader reader;
    journal::CoilRecord coil;
    coil.number = 5;
    CoilDetailsDlg details(reader, coil);
    details.show();
    auto* trends = details.findChild<QPushButton*>("Trends");
    QVERIFY(trends);
    QVERIFY(!trends->isVisible());
    std::int64_t opened = 0;
    details.SetTrendsOpener([&](std::int64_t number) { opened = number; });
    QVERIFY(trends->isVisible());
    QCOMPARE(trends->accessibleName(), QStringLiteral("Trends"));
    QTest::mouseClick(trends, Qt::LeftButton);
    QCOMPARE(opened, 5);
  }
};

QTEST_MAIN(WindowTrendsTest)
#include "WindowTrends_test.moc"
