// The operator window coming up with and without settings, the control group, the arrows, and
// the ways out: the exit password, Escape and the debug log's quit.
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QTableView>
#include <QtTest>
#include <thread>

#include "DrawnPictures.h"
#include "OperatorControls.h"
#include "Passwords.h"
#include "ProductionHistory.h"
#include "StationFixture.h"

using namespace windrel;
using windrel::testing::ProcessEvents;
using windrel::testing::SettingsSeed;
using windrel::testing::Station;

namespace {

// Collects the grid's horizontal header texts in column order, so the whole heading row is
// compared at once.
QStringList Headings(const QTableView& grid) {
  QStringList headings;
  for (int c = 0; c < grid.model()->columnCount(); ++c) {
    headings << grid.model()->headerData(c, Qt::Horizontal).toString();
  }
  return headings;
}

// Linear search of a table of button changes for one key, used to compare the enable and disable
// tables.
bool Listed(std::span<const ButtonChange> table, std::string_view key) {
  for (const ButtonChange& change : table) {
    if (change.button == key) return true;
  }
  return false;
}

}  // namespace

class WindowStartupTest : public QObject {
  Q_OBJECT

 private slots:
  void withoutSettingsTheNoticeComesOnceAndTheControlsWait() {
    // nullopt starts the station with no stored settings, so the window comes up not set up.
    Station station(std::nullopt);
    CWinderDlg& window = station.Start();

    QCOMPARE(station.questions.messages.size(), std::size_t{1});
    QCOMPARE(station.questions.messages[0], std::string(NOT_SET_UP_NOTICE));
    QCOMPARE(window.SystemAdminSetup.SetupDone, 0);
    QCOMPARE(Headings(*station.Find<QTableView>(controls::RECIPE_GRID)),
             (QStringList{"Position (Turns)", "Pitch (IN. Per Turn)", "Spindle (RPM)",
                          "#Turns/Layer", "Move/Position(IN.)"}));
    // The names start as the window's own texts.
    QCOMPARE(window.SystemAdminSetup.ControlData.NameText(0), std::string("Speed (RPM): "));
    // Index 17 names the Run Coil button, as the renamed case below shows.
    QCOMPARE(window.SystemAdminSetup.ControlData.NameText(17), std::string("RUN COIL"));
    QCOMPARE(station.Find<QComboBox>(controls::COIL_LIST)->count(), 0);

    // Every control in the disable table is off, yet Reset and the logo stay usable.
    for (const ButtonChange& change : controls::EnableControlsTable(false)) {
      QVERIFY2(!station.Enabled(change.button), std::string(change.button).c_str());
    }
    QVERIFY(station.Enabled(controls::RESET));
    QVERIFY(station.Enabled(controls::LOGO));
    QCOMPARE(window.ControlsEnabled, 0);
    // TraverseMotion 2 is the value the arrow test treats as disabled with both arrows shown, so
    // after two ticks the left arrow is shown.
    QCOMPARE(window.krmdata.TraverseMotion, 2);
    // The grid still has its first row, and the timers run.
    QCOMPARE(window.Grid.RowCount(), 1);
    auto* left = station.Find<ArrowPicture>(controls::LEFT_ARROW);
    window.OnTimer(CWinderDlg::TIMER_ID);
    window.OnTimer(CWinderDlg::TIMER_ID);
    QVERIFY(left->IsShown());
  }

  void withSettingsTheNamesAndLimitsAreInForce() {
    SettingsSeed seed;
    seed.MaxNumCoils = 5;
    seed.MaxTension = 120;
    // The four renamed entries come out on the spindle speed label, the traverse jog group, the
    // second grid heading and the Run Coil button.
    seed.adjust = [](SystemSetup& setup) {
      setup.ControlData.SetName(0, "Spindle RPM: ");
      setup.ControlData.SetName(8, "Wire Jog");
      setup.ControlData.SetName(13, "Pitch (mm)");
      setup.ControlData.SetName(17, "SEND COIL");
    };
    Station station(seed);
    // Written with beta first; the list still puts Alpha first and selects nothing.
    station.WriteRecipe("beta", 5, 2);
    station.WriteRecipe("Alpha", 5, 2);
    CWinderDlg& window = station.Start();

    QVERIFY(station.questions.messages.empty());
    QCOMPARE(window.SystemAdminSetup.SetupDone, 1);
    QCOMPARE(station.Find<QLabel>(controls::LabelKey(controls::SPINDLE_SPEED))->text(),
             QStringLiteral("Spindle RPM: "));
    // What the operator reads is what assistive technology reads.
    QCOMPARE(station.Find(controls::SPINDLE_SPEED)->accessibleName(),
             QStringLiteral("Spindle RPM:"));
    QCOMPARE(station.Find<QAbstractButton>(controls::RUN_COIL)->text(),
             QStringLiteral("SEND COIL"));
    QCOMPARE(station.Find(controls::RUN_COIL)->accessibleName(), QStringLiteral("SEND COIL"));
    QCOMPARE(station.Find(controls::TRAVERSE_JOG_GROUP)->accessibleName(),
             QStringLiteral("Wire Jog"));
    QCOMPARE(Headings(*station.Find<QTableView>(controls::RECIPE_GRID))[1],
             QStringLiteral("Pitch (mm)"));

    auto* coils = station.Find<QComboBox>(controls::COIL_LIST);
    QCOMPARE(coils->count(), 2);
    QCOMPARE(coils->itemText(0), QStringLiteral("Alpha"));
    QCOMPARE(coils->currentIndex(), -1);
    auto* numbers = station.Find<QComboBox>(controls::COIL_NUMBER);
    QCOMPARE(numbers->count(), 5);
    QCOMPARE(numbers->currentText(), QStringLiteral("1"));
    // The seeded limit of 5 sets both the coil-number list and the recipe's coil count.
    QCOMPARE(window.krmdata.NumCoils, 5);
    QCOMPARE(station.Find<QSlider>(controls::TRAVERSE_SLIDER)->maximum(), 1250);

    // Waiting for a recipe to be confirmed: only Set Direction leads on.
    QVERIFY(station.Enabled(controls::SET_DIRECTION));
    QVERIFY(station.Enabled(controls::ADD_ROW));
    for (std::string_view key :
         {controls::RUN_COIL, controls::CYCLE_START, controls::CYCLE_STOP, controls::CYCLE_RESUME,
          controls::TRAVERSE_JOG, controls::SPINDLE_JOG}) {
      QVERIFY2(!station.Enabled(key), std::string(key).c_str());
    }
    QCOMPARE(station.Find<QLineEdit>(controls::TRAVERSE_JOG_COUNT)->text(), QStringLiteral("0"));
    QCOMPARE(station.Find<QLineEdit>(controls::SPINDLE_SPEED)->text(), QStringLiteral("0.000"));
    QCOMPARE(station.Find<QLineEdit>(controls::LAST_COIL_STARTED)->text(),
             QStringLiteral("12 : 00 : 00 AM"));
    QCOMPARE(window.ControlsEnabled, 1);
  }

  void countersComeFromTheStore() {
    Station station;
    History stored;
    stored.CoilCount = 7;
    stored.TotalCoilCount = 130;
    // Counters are saved before start-up, so the window shows them from the store rather than from
    // zero.
    QVERIFY(SaveHistory(stored, station.store).IsOk());
    CWinderDlg& window = station.Start();
    QCOMPARE(station.Find<QLineEdit>(controls::COIL_COUNT)->text(), QStringLiteral("7"));
    QCOMPARE(station.Find<QLineEdit>(controls::TOTAL_COIL_COUNT)->text(), QStringLiteral("130"));

    // Reset clears only the coil count; the total stays 130, both on screen and in Counters.
    station.Press(controls::RESET);
    QCOMPARE(station.Find<QLineEdit>(controls::COIL_COUNT)->text(), QStringLiteral("0"));
    QCOMPARE(station.Find<QLineEdit>(controls::TOTAL_COIL_COUNT)->text(), QStringLiteral("130"));
    QCOMPARE(window.Counters.TotalCoilCount, 130);
  }

  void coilLimitsOutsideTheRecipeAreKeptWithinIt() {
    // A negative and a zero coil limit both end with an empty coil-number list and NumCoils 0.
    for (const int coils : {-3, 0}) {
      SettingsSeed seed;
      seed.MaxNumCoils = coils;
      Station station(seed);
      CWinderDlg& window = station.Start();
      QCOMPARE(station.Find<QComboBox>(controls::COIL_NUMBER)->count(), 0);
      QCOMPARE(window.krmdata.NumCoils, 0);
    }
  }

  void enableControlsTakesTheWholeGroupAndGivesItBack() {
    Station station;
    CWinderDlg& window = station.Start();
    window.krmdata.TraverseMotion = 1;
    // Disabling sets TraverseMotion to 2; enabling brings back the 1 set before, so the earlier
    // value is kept across the pair.
    window.EnableControls(0);
    QCOMPARE(window.krmdata.TraverseMotion, 2);
    QVERIFY(!station.Enabled(controls::SAVE_COIL));

    window.EnableControls(1);
    QCOMPARE(window.krmdata.TraverseMotion, 1);
    QCOMPARE(window.ControlsEnabled, 1);
    // Each control in the enable table ends in the state the table gives it.
    for (const ButtonChange& change : controls::EnableControlsTable(true)) {
      QCOMPARE(station.Enabled(change.button), change.enabled);
    }
    // The commands that own these enable them, not the group.
    for (std::string_view key :
         {controls::RUN_COIL, controls::CYCLE_START, controls::CYCLE_STOP, controls::CYCLE_RESUME,
          controls::TRAVERSE_JOG, controls::SPINDLE_JOG}) {
      QVERIFY2(!station.Enabled(key), std::string(key).c_str());
    }
  }

  void enableControlsTablesAgree() {
    const auto disable = controls::EnableControlsTable(false);
    const auto enable = controls::EnableControlsTable(true);
    // Every disable entry turns its control off.
    for (const ButtonChange& change : disable) QVERIFY(!change.enabled);
    // Whatever is enabled again was disabled; the only control kept off is the slider.
    for (const ButtonChange& change : enable) {
      QVERIFY2(Listed(disable, change.button), std::string(change.button).c_str());
      QCOMPARE(change.enabled, change.button != controls::TRAVERSE_SLIDER);
    }
    for (std::string_view untouched :
         {controls::RUN_COIL, controls::CYCLE_START, controls::CYCLE_STOP, controls::CYCLE_RESUME,
          controls::TRAVERSE_JOG, controls::SPINDLE_JOG}) {
      QVERIFY(Listed(disable, untouched));
      QVERIFY(!Listed(enable, untouched));
    }
    // The enable entries come from the disable table and the six run and jog commands appear only
    // in it, so disable holds exactly six more entries.
    QCOMPARE(disable.size(), enable.size() + 6);
  }

  void arrowsBlinkByTheTraverseMotion_data() {
    // Each list gives an arrow's visibility after each of two timer ticks.
    QTest::addColumn<int>("motion");
    QTest::addColumn<QList<bool>>("left");  // after the first and the second tick
    QTest::addColumn<QList<bool>>("right");
    // A blinking arrow is hidden on the first tick and shown on the second.
    QTest::newRow("stopped: both blink")
        << -1 << QList<bool>{false, true} << QList<bool>{false, true};
    QTest::newRow("negative: left blinks")
        << 0 << QList<bool>{false, true} << QList<bool>{false, false};
    QTest::newRow("positive: right blinks")
        << 1 << QList<bool>{false, false} << QList<bool>{false, true};
    QTest::newRow("disabled: both shown")
        << 2 << QList<bool>{true, true} << QList<bool>{true, true};
  }

  void arrowsBlinkByTheTraverseMotion() {
    QFETCH(int, motion);
    QFETCH(QList<bool>, left);
    QFETCH(QList<bool>, right);
    Station station;
    CWinderDlg& window = station.Start();
    // The motion is set after start-up, so the first tick already uses it.
    window.krmdata.TraverseMotion = motion;
    auto* leftArrow = station.Find<ArrowPicture>(controls::LEFT_ARROW);
    auto* rightArrow = station.Find<ArrowPicture>(controls::RIGHT_ARROW);
    for (int tick = 0; tick < 2; ++tick) {
      window.OnTimer(CWinderDlg::TIMER_ID);
      QCOMPARE(leftArrow->IsShown(), left[tick]);
      QCOMPARE(rightArrow->IsShown(), right[tick]);
    }
  }

  void closeNeedsTheExitPassword_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("closes");
    QTest::newRow("cancelled") << QString() << false;
    // Only the exact exit password closes: a near miss, the same letters in upper case and the
    // administrator password all leave the window open.
    QTest::newRow("wrong") << "qxw" << false;
    QTest::newRow("other letter case") << "QXV" << false;
    QTest::newRow("administrator password") << "trelmox" << false;
    QTest::newRow("exit password") << "qxv" << true;
  }

  void closeNeedsTheExitPassword() {
    QFETCH(QString, typed);
    QFETCH(bool, closes);
    Station station;
    CWinderDlg& window = station.Start();
    window.Counters.CoilCount = 4;
    window.Counters.TotalCoilCount = 40;
    // Nothing is queued for the cancelled row, so the keyboard reports a cancel.
    if (!typed.isEmpty()) station.questions.keyboardAnswers.push_back(typed.toStdString());

    window.close();
    // Processing events lets the close request be handled before the checks.
    ProcessEvents();

    QCOMPARE(station.questions.keyboardRequests.size(), std::size_t{1});
    const KeyboardRequest& request = station.questions.keyboardRequests[0];
    QCOMPARE(request.prompt, std::string(EXIT_PASSWORD_PROMPT));
    QVERIFY(request.masked);
    QCOMPARE(request.mode, 23);
    // A wrong password shows no message; the window simply stays.
    QVERIFY(station.questions.messages.empty());
    QCOMPARE(window.isVisible(), !closes);
    QCOMPARE(window.HowEnded(), closes ? RunEnd::ExitConfirmed : RunEnd::Running);
    History stored;
    QVERIFY(LoadHistory(stored, station.store).IsOk());
    // The counters reach the store only on a confirmed exit: 4 and 40 after closing, 0 and 0
    // otherwise.
    QCOMPARE(stored.CoilCount, closes ? 4 : 0);
    QCOMPARE(stored.TotalCoilCount, closes ? 40 : 0);
  }

  void aChangedExitPasswordReplacesTheDefault() {
    Station station;
    QVERIFY(SetPassword(station.store, PasswordKind::Exit, "h4ndsoff").IsOk());
    CWinderDlg& window = station.Start();
    // The first answer is the default exit password, which no longer closes once another is set;
    // the second answer closes.
    station.questions.keyboardAnswers = {"qxv", "h4ndsoff"};
    window.close();
    ProcessEvents();
    QVERIFY(window.isVisible());
    window.close();
    ProcessEvents();
    QCOMPARE(window.HowEnded(), RunEnd::ExitConfirmed);
  }

  void escapeAsksForThePasswordInsteadOfClosing() {
    Station station;
    CWinderDlg& window = station.Start();
    // No answer is queued, so the masked prompt is cancelled and the window stays open.
    QTest::keyClick(&window, Qt::Key_Escape);
    ProcessEvents();
    QCOMPARE(station.questions.keyboardRequests.size(), std::size_t{1});
    QVERIFY(station.questions.keyboardRequests[0].masked);
    QVERIFY(window.isVisible());
    QCOMPARE(window.HowEnded(), RunEnd::Running);

    station.questions.keyboardAnswers.push_back("qxv");
    QTest::keyClick(&window, Qt::Key_Escape);
    ProcessEvents();
    QCOMPARE(window.HowEnded(), RunEnd::ExitConfirmed);
  }

  void theDebugLogsQuitEndsTheRunWithoutThePassword() {
    Station station;
    CWinderDlg& window = station.Start();
    window.Counters.CoilCount = 9;
    // The quit request ends the run with its own reason, asks for no password and leaves the
    // stored count at 0 although 9 is in memory.
    window.PostQuitRequest();
    ProcessEvents();
    QCOMPARE(window.HowEnded(), RunEnd::DebugLogQuit);
    QVERIFY(station.questions.keyboardRequests.empty());
    History stored;
    QVERIFY(LoadHistory(stored, station.store).IsOk());
    QCOMPARE(stored.CoilCount, 0);
  }

  void messagesFromOtherThreadsReachTheOperator() {
    Station station;
    CWinderDlg& window = station.Start();
    // The other thread does not wait for the dialog: the window's thread may be the one that
    // waits for it (a shutdown joining the drive thread), and neither would ever go on.
    std::thread worker([&window] {
      window.ShowMessage("from a worker");
      window.ShowMessageBox("Unable to open debug log!", "DORAZE");
    });
    worker.join();
    // Nothing has arrived although the worker has finished: the messages wait to be handled on the
    // window's thread.
    QCOMPARE(station.questions.messages.size(), std::size_t{0});
    // QTRY_COMPARE runs the event loop until the queued message is shown or its timeout ends.
    QTRY_COMPARE(station.questions.messages.size(), std::size_t{1});
    QCOMPARE(station.questions.messages[0], std::string("from a worker"));
    QTRY_COMPARE(station.questions.messageBoxes.size(), std::size_t{1});
    QCOMPARE(station.questions.messageBoxes[0].first, std::string("Unable to open debug log!"));

    // A posted update runs later, on the window's thread.
    Qt::HANDLE ranOn = nullptr;
    std::thread poster(
        [&window, &ranOn] { window.Post([&ranOn] { ranOn = QThread::currentThreadId(); }); });
    poster.join();
    // The update has not run when the poster ends; it runs once the test's thread, which is the
    // window's, processes events.
    QCOMPARE(ranOn, Qt::HANDLE(nullptr));
    QTRY_COMPARE(ranOn, QThread::currentThreadId());
  }
};

// QTEST_MAIN builds main, which creates the application object and runs each private slot as a
// test.
QTEST_MAIN(WindowStartupTest)
#include "WindowStartup_test.moc"
