// The operator window winds a coil on the simulated drive, pressed through by touch as the
// operator would: a coil chosen from the list, Set Direction, RUN COIL and Cycle Start, in both
// modes of "Use Multithreading", until the coil is counted. The drive link's line at the
// bottom tells a pulled adapter and its return. Nothing here is timed: every wait is for a
// state, with a generous bound.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>
#include <cstdlib>
#include <memory>

#include "Associations.h"
#include "DriveSimulator.h"
#include "OperatorControls.h"
#include "ProductionHistory.h"
#include "StationFixture.h"
#include "TempDir.h"
#include "WindingProgram.h"
#include "WindingRegisters.h"

using namespace windrel;
using windrel::testing::Station;

namespace {

constexpr int kPatienceMs = 30000;

// The winding program behind a simulated drive on a pseudo-terminal, reached through a link
// that follows the device when it comes back after vanishing.
class SimulatedDrive {
 public:
  // `replyDelay` holds every answer back, so that a transfer lasts long enough to act in it.
  bool Start(QString* error, std::chrono::milliseconds replyDelay = {}) {
    sim::WindingRegisters registers;
    const Status resolved = sim::ResolveWindingRegisters(testing::StationAssociations(), registers);
    if (!resolved) {
      *error = QString::fromStdString(resolved.Reason());
      return false;
    }
    sim::WindingOptions winding;
    // The queue of four rows lasts more than twice the window's drive tick of 500 ms.
    winding.rowTime = std::chrono::milliseconds(300);
    // The window's ticks are real ones; a slow machine must not make the drive give up on it.
    winding.pulseTimeout = std::chrono::milliseconds(0);
    program = std::make_shared<sim::WindingProgram>(registers, winding);
    sim::SimulatorOptions options;
    options.pacing = false;
    options.replyDelay = replyDelay;
    options.linkPath = dir.File("drive");
    options.program = program;
    simulator = std::make_unique<sim::DriveSimulator>(options);
    std::string started;
    if (!simulator->Start(&started)) {
      *error = QString::fromStdString(started);
      return false;
    }
    return true;
  }
  std::string Link() const { return dir.File("drive"); }

  windrel::testing::TempDir dir;
  std::shared_ptr<sim::WindingProgram> program;
  std::unique_ptr<sim::DriveSimulator> simulator;
};

// A station whose COM1 is the simulated drive, in the given mode.
std::unique_ptr<Station> StationOn(const SimulatedDrive& drive, bool workers) {
  testing::SettingsSeed seed;
  seed.adjust = [workers](SystemSetup& setup) {
    setup.ComPortSetting = 1;
    setup.MultithreadState = workers ? 1 : 0;
  };
  auto station = std::make_unique<Station>(seed);
  // After the fixture pointed every port nowhere.
  ::setenv("WINDREL_COM1", drive.Link().c_str(), 1);
  return station;
}

QString FieldText(const Station& station, std::string_view key) {
  return station.Find<QLineEdit>(key)->text();
}

QString LinkLine(const CWinderDlg& window) {
  auto* line = window.findChild<QLabel*>(QStringLiteral("DriveLinkStatus"));
  return line ? line->text() : QString();
}

}  // namespace

class WindowWindingTest : public QObject {
  Q_OBJECT

 private slots:
  void aCoilIsWoundByTouchUntilItIsCounted_data() {
    QTest::addColumn<bool>("workers");
    QTest::newRow("inline") << false;
    QTest::newRow("worker threads") << true;
  }

  void aCoilIsWoundByTouchUntilItIsCounted() {
    QFETCH(bool, workers);
    SimulatedDrive drive;
    QString error;
    QVERIFY2(drive.Start(&error), qPrintable(error));
    std::unique_ptr<Station> station = StationOn(drive, workers);
    station->WriteRecipe("Sample", 8, 9, 2, 1.5f, 1);
    CWinderDlg& window = station->Start();
    const QString countBefore = FieldText(*station, controls::COIL_COUNT);
    const QString spindleBefore = FieldText(*station, controls::SPINDLE_POSITION);

    auto* list = station->Find<QComboBox>(controls::COIL_LIST);
    QCOMPARE(list->count(), 1);
    list->setCurrentIndex(0);
    emit list->activated(0);
    QCOMPARE(window.Grid.RowCount(), 9);

    QVERIFY(station->Enabled(controls::SET_DIRECTION));
    station->Press(controls::SET_DIRECTION);
    QVERIFY(station->Enabled(controls::RUN_COIL));
    station->Press(controls::RUN_COIL);
    QVERIFY(!station->Enabled(controls::RUN_COIL));
    QVERIFY(station->Enabled(controls::CYCLE_START));
    QVERIFY(!FieldText(*station, controls::LAST_COIL_STARTED).isEmpty());
    station->Press(controls::CYCLE_START);
    QVERIFY(station->Enabled(controls::CYCLE_STOP));

    // The drive winds: the live values move while the coil is under way.
    QTRY_VERIFY_WITH_TIMEOUT(FieldText(*station, controls::SPINDLE_POSITION) != spindleBefore,
                             kPatienceMs);
    // Held, Cycle Start asks before it winds the coil again from its first row; No keeps the
    // hold, and Cycle Resume goes on.
    station->Press(controls::CYCLE_STOP);
    QVERIFY(station->Enabled(controls::CYCLE_START));
    station->questions.yesNoAnswers.push_back(false);
    station->Press(controls::CYCLE_START);
    QCOMPARE(station->questions.yesNoQuestions,
             std::vector<std::string>{"Start this coil again from the first row?"});
    QVERIFY(station->Enabled(controls::CYCLE_START));
    QVERIFY(station->Enabled(controls::CYCLE_RESUME));
    station->Press(controls::CYCLE_RESUME);
    QVERIFY(station->Enabled(controls::CYCLE_STOP));
    QTRY_COMPARE_WITH_TIMEOUT(FieldText(*station, controls::COIL_COUNT),
                              QString::number(countBefore.toInt() + 1), kPatienceMs);
    QCOMPARE(FieldText(*station, controls::TOTAL_COIL_COUNT), QStringLiteral("1"));
    // The coil-complete state: a new coil needs RUN COIL again, through Set Direction.
    QVERIFY(!station->Enabled(controls::CYCLE_START));
    QVERIFY(!station->Enabled(controls::RUN_COIL));
    QVERIFY(station->Enabled(controls::SET_DIRECTION));

    const sim::WindingCounters counters = drive.program->Counters();
    QCOMPARE(counters.coilsCompleted, 1u);
    QCOMPARE(counters.staleRows, 0u);
    // Counted coils are saved as they are counted, not only at a confirmed close.
    window.Winding().FlushHistory();
    History stored;
    QVERIFY(LoadHistory(stored, station->store).IsOk());
    QCOMPARE(stored.TotalCoilCount, 1);
    QVERIFY2(LinkLine(window).startsWith(QStringLiteral("Drive link: connected")),
             qPrintable(LinkLine(window)));
    QVERIFY(station->questions.messages.empty());
  }

  // The administrator applies the associations again and again while RUN COIL's transfer runs
  // beside the window: the transfer and the coil go on undisturbed, and the thread sanitizer
  // build, which runs this test too, sees no access of the drive thread to what Apply writes.
  void anApplyDuringATransferLeavesTheTransferWhole() {
    SimulatedDrive drive;
    QString error;
    QVERIFY2(drive.Start(&error, std::chrono::milliseconds(20)), qPrintable(error));
    std::unique_ptr<Station> station = StationOn(drive, true);
    station->WriteRecipe("Sample", 8, 9, 2, 1.5f, 1);
    CWinderDlg& window = station->Start();
    auto* list = station->Find<QComboBox>(controls::COIL_LIST);
    list->setCurrentIndex(0);
    emit list->activated(0);
    station->Press(controls::SET_DIRECTION);
    station->Press(controls::RUN_COIL);

    const AssociationFields applied = FieldsFromControlData(window.SystemAdminSetup.ControlData,
                                                            window.SystemAdminSetup.ComTalkDelay);
    int applies = 0;
    while (!window.Winding().Queue().Idle()) {
      QVERIFY(ApplyAssociations(applied, window.SystemAdminSetup.ControlData,
                                window.SystemAdminSetup.ComTalkDelay)
                  .IsOk());
      ++applies;
      QTest::qWait(5);
    }
    QVERIFY(applies > 1);

    station->Press(controls::CYCLE_START);
    QTRY_COMPARE_WITH_TIMEOUT(FieldText(*station, controls::TOTAL_COIL_COUNT), QStringLiteral("1"),
                              kPatienceMs);
    QCOMPARE(drive.program->Counters().staleRows, 0u);
    QVERIFY(station->questions.messages.empty());
  }

  void theLinkLineShowsAPulledAdapterAndItsReturn() {
    SimulatedDrive drive;
    QString error;
    QVERIFY2(drive.Start(&error), qPrintable(error));
    std::unique_ptr<Station> station = StationOn(drive, true);
    CWinderDlg& window = station->Start();
    auto* line = window.findChild<QLabel*>(QStringLiteral("DriveLinkStatus"));
    QVERIFY(line);
    QCOMPARE(line->accessibleName(), QStringLiteral("Drive link"));
    // The program pulse goes out on every drive tick, so the line has exchanges to tell of.
    QTRY_VERIFY_WITH_TIMEOUT(line->text().startsWith(QStringLiteral("Drive link: connected")),
                             kPatienceMs);

    drive.simulator->Vanish(std::chrono::milliseconds(2500));
    QTRY_VERIFY_WITH_TIMEOUT(
        line->text().startsWith(QStringLiteral("Drive link: port gone, reopening: ")), kPatienceMs);
    // With the system's reason ("device ... went away", "cannot open ...") and the last time
    // the drive answered.
    QVERIFY2(line->text().contains(QStringLiteral("went away")) ||
                 line->text().contains(QStringLiteral("cannot open")),
             qPrintable(line->text()));
    QVERIFY2(line->text().contains(QStringLiteral("last good exchange at")),
             qPrintable(line->text()));

    QTRY_VERIFY_WITH_TIMEOUT(line->text().startsWith(QStringLiteral("Drive link: connected")),
                             kPatienceMs);
  }
};

QTEST_MAIN(WindowWindingTest)
#include "WindowWinding_test.moc"
