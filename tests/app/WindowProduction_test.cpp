// The Production button of the operator window: in the History group, named by its caption, and
// opening the Production view modally on the journal the window is given; the folder an export
// went to is where the next export's chooser starts, in the Trends view too. With
// WINDREL_SCREENSHOT_DIR set, the view over the window is saved there as a picture.
#include <QDir>
#include <QGroupBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <filesystem>
#include <memory>

#include "CoilListModel.h"
#include "OperatorControls.h"
#include "ProductionDlg.h"
#include "SampleJournal.h"
#include "StationFixture.h"
#include "TrendsDlg.h"
#include "WhenModal.h"

using namespace windrel;
using windrel::testing::SampleJournal;
using windrel::testing::Station;
using windrel::testing::WhenModal;

class WindowProductionTest : public QObject {
  Q_OBJECT

 private slots:
  // Each slot starts its own Station; the Production button must sit inside the History group and
  // be enabled from the start.
  void theButtonIsInTheHistoryGroupNamedByItsCaption() {
    Station station;
    station.Start();
    auto* production = station.Find<QPushButton>(controls::PRODUCTION);
    QVERIFY(production);
    QCOMPARE(production->text(), QStringLiteral("Production"));
    QCOMPARE(production->accessibleName(), QStringLiteral("Production"));
    auto* history = station.Find<QGroupBox>("History Group");
    QVERIFY(history);
    QVERIFY(history->isAncestorOf(production));
    QVERIFY(production->isEnabled());
    // At least 44 pixels tall here, stricter than the 40 the layout test asks of every button.
    QVERIFY(production->height() >= 44);
  }

  void itOpensTheViewOnTheWindowsJournal() {
    Station station;
    const SampleJournal sample;
    // The sample journal is written into the station's folder before Start, so the window finds it
    // at its default path.
    const std::string journal = station.dir.File("journal.db");
    const Status written = sample.Write(journal);
    QVERIFY2(written.IsOk(), written.Reason().c_str());
    CWinderDlg& window = station.Start();
    window.resize(1024, 738);
    // Beside the window's settings store, until the station names another.
    QCOMPARE(window.JournalPath(), journal);

    // Stays -1 unless the callback runs, so a callback that never ran cannot match the sample's
    // coil count.
    std::int64_t coils = -1;
    auto seen = WhenModal<ProductionDlg>([&](ProductionDlg& production) {
      QVERIFY(production.isModal());
      // The view may still be loading when it is shown; the count is read only after Busy turns
      // false, and qWaitFor fails the check if that takes longer than its timeout.
      QVERIFY(QTest::qWaitFor([&production] { return !production.Busy(); }));
      coils = production.CoilModel().TotalCount();
      const QString pictures = qEnvironmentVariable("WINDREL_SCREENSHOT_DIR");
      if (!pictures.isEmpty()) {
        // The station's screen; the offscreen platform's own is smaller.
        production.resize(1024, 738);
        QTest::qWait(50);
        production.grab().save(pictures + "/production-over-window.png");
        window.grab().save(pictures + "/window.png");
      }
      QTest::mouseClick(production.findChild<QPushButton*>("Close"), Qt::LeftButton);
      QVERIFY(!production.isVisible());
    });
    station.Press(controls::PRODUCTION);
    QVERIFY(*seen);
    QCOMPARE(coils, static_cast<std::int64_t>(sample.coils.size()));
    // No message box was raised while the view was opened and closed.
    QVERIFY(station.questions.messageBoxes.empty());
  }

  void theFolderExportedToIsWhereTheNextExportStartsInEitherView() {
    Station station;
    const SampleJournal sample;
    const Status written = sample.Write(station.dir.File("journal.db"));
    QVERIFY2(written.IsOk(), written.Reason().c_str());
    const std::string stick = station.dir.Folder() + "stick";
    std::filesystem::create_directories(stick);
    station.Start();

    // Two opens of Production: the first chooser is answered with stick and the second with an
    // empty path.
    for (int open = 0; open < 2; ++open) {
      // Only one "Exported" message is expected below, so the export answered with an empty path
      // shows none.
      station.questions.folderPaths.push_back(open == 0 ? stick : std::string());
      auto seen = WhenModal<ProductionDlg>([&](ProductionDlg& production) {
        QVERIFY(QTest::qWaitFor([&production] { return !production.Busy(); }));
        QTest::mouseClick(production.findChild<QPushButton*>("Export"), Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([&production] { return !production.Busy(); }));
        QTest::mouseClick(production.findChild<QPushButton*>("Close"), Qt::LeftButton);
      });
      station.Press(controls::PRODUCTION);
      QVERIFY(*seen);
    }
    // The Trends view's export opens its chooser too; no answer is queued for it, and only the
    // folder it starts at is checked.
    auto trends = WhenModal<TrendsDlg>([](TrendsDlg& view) {
      QTest::mouseClick(view.findChild<QPushButton*>("Export CSV"), Qt::LeftButton);
      QTest::mouseClick(view.findChild<QPushButton*>("Close"), Qt::LeftButton);
    });
    station.Press(controls::TRENDS);
    QVERIFY(*trends);

    // The first chooser starts at the home folder. Every later chooser, in either view, starts at
    // stick, the last folder exported to, even after an empty answer.
    const std::vector<std::string> started = {
        "Export To Folder|" + QDir::homePath().toStdString(),
        "Export To Folder|" + stick,
        "Export To Folder|" + stick,
    };
    QCOMPARE(station.questions.folderRequests, started);
    QCOMPARE(station.questions.messageBoxes.size(), 1u);
    QVERIFY(
        QString::fromStdString(station.questions.messageBoxes[0].first).startsWith("Exported "));
  }

  void aJournalNamedElsewhereIsTheOneOpened() {
    Station station;
    CWinderDlg& window = station.Start();
    // No journal exists at this path; the view still opens on it, and its note reads NO_COILS_YET.
    window.SetJournalPath(station.dir.File("elsewhere.db"));
    QString note;
    auto seen = WhenModal<ProductionDlg>(
        [&](ProductionDlg& production) { note = production.findChild<QLabel*>("Note")->text(); });
    station.Press(controls::PRODUCTION);
    QVERIFY(*seen);
    QCOMPARE(note, QString(NO_COILS_YET));
  }
};

QTEST_MAIN(WindowProductionTest)
#include "WindowProduction_test.moc"
