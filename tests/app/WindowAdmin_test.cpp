// An administrator at a new station: logo clicks on the window, the masked password, System
// Admin and "Advanced" worked by touch, and the window afterwards and after a restart. The
// logo's clock is the test's, so no case depends on how fast the machine runs.
// With WINDREL_SCREENSHOT_DIR set, the window after the set-up is saved there as a picture.
#include <unistd.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTableView>
#include <QTimer>
#include <QtTest>
#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>

#include "Associations.h"
#include "CoilFolder.h"
#include "CoilRecipe.h"
#include "ControlCustomizationDlg.h"
#include "Limits.h"
#include "OperatorControls.h"
#include "PlantLinkDlg.h"
#include "RegistryKeys.h"
#include "StationFixture.h"
#include "SystemAdminDlg.h"
#include "TouchSpin.h"

using namespace windrel;
using windrel::testing::ProcessEvents;
using windrel::testing::ScriptedQuestions;
using windrel::testing::Station;

namespace {

constexpr const char* kAdminPassword = "trelmox";

struct ModalSeen {
  bool shown = false;  // and active, so that touches reach it
  bool leftOpen = false;
};

// Runs `action` on the modal dialog of type T once it is shown. A dialog that never comes is
// given up after a few seconds; one the action leaves open is closed, so no test hangs.
template <typename T>
std::shared_ptr<ModalSeen> WhenModal(std::function<void(T*)> action) {
  auto seen = std::make_shared<ModalSeen>();
  auto* timer = new QTimer;
  auto polls = std::make_shared<int>(0);
  QObject::connect(timer, &QTimer::timeout, [timer, action, polls, seen] {
    auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
    if (!dialog) {
      if (++*polls > 1000) timer->deleteLater();
      return;
    }
    timer->stop();
    timer->deleteLater();
    // Touches reach only the active window.
    seen->shown = QTest::qWaitForWindowActive(dialog);
    action(dialog);
    if (QApplication::activeModalWidget() == dialog) {
      seen->leftOpen = true;
      dialog->close();
    }
  });
  timer->start(5);
  return seen;
}

// Closes any dialog that opens over `window` while it lives, and remembers its title.
class UnexpectedDialogs {
 public:
  explicit UnexpectedDialogs(QWidget* window) {
    QObject::connect(&timer_, &QTimer::timeout, [this, window] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (!dialog || dialog == window) return;
      titles << dialog->windowTitle();
      dialog->reject();
    });
    timer_.start(5);
  }
  QStringList titles;

 private:
  QTimer timer_;
};

template <typename T>
T* Find(QWidget* dialog, const QString& name) {
  return dialog->findChild<T*>(name);
}

// Touches a field of an administrator dialog; the keyboard it opens answers from the script.
void Tap(QWidget* field) {
  QVERIFY(field);
  QTest::mouseClick(field, Qt::LeftButton);
  QCoreApplication::processEvents();
}

void Press(QWidget* dialog, const QString& caption) {
  auto* button = Find<QPushButton>(dialog, caption);
  QVERIFY2(button, qPrintable(caption));
  button->click();
}

// Clicks on the logo `step` ms apart by the window's clock.
void ClickLogo(Station& station, std::uint32_t& now, int clicks, std::uint32_t step) {
  auto* logo = station.Find(controls::LOGO);
  QVERIFY(logo);
  for (int click = 0; click < clicks; ++click) {
    if (click > 0) now += step;
    QTest::mouseClick(logo, Qt::LeftButton);
  }
}

// New names for Spindle Speed (A), Cycle Start (F), the first grid column (M) and RUN COIL (R),
// a register set that passes the check (the queue 02.10..02.29) and a talk delay of 250 ms.
void TypeAssociations(CControlCustomizationDlg* associations, ScriptedQuestions& questions) {
  const std::pair<const char*, const char*> names[] = {
      {"A:", "Spindle RPM:"}, {"F:", "Go"}, {"M:", "Turns"}, {"R:", "WIND COIL"}};
  for (const auto& [field, name] : names) {
    questions.keyboardAnswers = {name};
    Tap(Find<QLineEdit>(associations, field));
  }
  for (std::size_t slot = 0; slot < ASSOCIATION_COUNT; ++slot) {
    if (!IsCheckedSlot(slot)) continue;
    std::string address = (slot < 10 ? "01.0" : "01.") + std::to_string(slot);
    if (slot == SLOT_INTEGER_LIST_START) address = "03.10";
    if (slot == SLOT_INTEGER_LIST_END) address = "03.13";
    if (slot == SLOT_QUEUE_START) address = "02.10";
    if (slot == SLOT_QUEUE_END) address = "02.29";
    questions.keyboardAnswers = {address};
    Tap(Find<QLineEdit>(associations, QString(ASSOCIATION_LABELS[slot]).trimmed()));
  }
  Find<QComboBox>(associations, "Talk Delay (ms):")->setCurrentIndex(250);
}

// The administrator's whole session in System Admin: "Advanced" applied, then the limits
// 0.00 / 12.50, 5 coils and a tension of 100 typed, then "Save and Apply" (or "Cancel").
struct AdminSession {
  std::shared_ptr<ModalSeen> admin;
  // Set once System Admin is open.
  std::shared_ptr<std::shared_ptr<ModalSeen>> associations =
      std::make_shared<std::shared_ptr<ModalSeen>>();
};

AdminSession ScriptAdminSession(ScriptedQuestions& questions, bool save) {
  AdminSession session;
  session.admin = WhenModal<CSystemAdminDlg>(
      [&questions, save, associations = session.associations](CSystemAdminDlg* admin) {
        *associations =
            WhenModal<CControlCustomizationDlg>([&questions](CControlCustomizationDlg* dialog) {
              TypeAssociations(dialog, questions);
              Press(dialog, "Apply Settings");
            });
        Press(admin, "Advanced");
        if (!save) {
          Press(admin, "Cancel");
          return;
        }
        const std::pair<const char*, const char*> limits[] = {{"Min. Position (Inches):", "0.00"},
                                                              {"Max. Position (Inches):", "12.50"},
                                                              {"Max. Number Of Coils:", "5"},
                                                              {"Max. Wire Tension (PSI):", "100"}};
        for (const auto& [field, typed] : limits) {
          questions.keyboardAnswers = {typed};
          Tap(Find<QLineEdit>(admin, field));
        }
        Press(admin, "Save and Apply");
      });
  return session;
}

bool SettingsStored(RegistryStore& store) {
  RegistryKey key;
  return store.OpenKey(SETTINGS_KEY, key) && key.IsOpen();
}

QStringList Items(const QComboBox& list) {
  QStringList items;
  for (int i = 0; i < list.count(); ++i) items << list.itemText(i);
  return items;
}

QString Heading(Station& station, int column) {
  return station.Find<QTableView>(controls::RECIPE_GRID)
      ->model()
      ->headerData(column, Qt::Horizontal)
      .toString();
}

QString Caption(Station& station, std::string_view key) {
  return station.Find<QAbstractButton>(key)->text();
}

// What the window shows of the settings: the ranges, the coil numbers, the control group, the
// names and the talk delay, as one text so that two windows compare in one line.
QString SettingsShown(Station& station) {
  CWinderDlg& window = *station.window;
  const auto* slider = station.Find<QSlider>(controls::TRAVERSE_SLIDER);
  const QStringList numbers = Items(*station.Find<QComboBox>(controls::COIL_NUMBER));
  QString shown = QStringLiteral(
                      "slider %1..%2, tension 0..%3, coil numbers %4 (%5..%6), "
                      "coil limit %7, controls %8, talk delay %9")
                      .arg(slider->minimum())
                      .arg(slider->maximum())
                      .arg(station.Find<TouchSpin>(controls::TENSION_SPIN)->Maximum())
                      .arg(numbers.size())
                      .arg(numbers.value(0), numbers.value(numbers.size() - 1))
                      .arg(window.krmdata.NumCoils)
                      .arg(window.ControlsEnabled)
                      .arg(window.DriveController.TalkDelay);
  for (const ButtonChange& change : controls::EnableControlsTable(false)) {
    if (!station.Enabled(change.button)) shown += QStringLiteral(", off: ") + change.button.data();
  }
  shown += ", Cycle Start reads " + Caption(station, controls::CYCLE_START);
  shown += ", column 1 reads " + Heading(station, 0);
  return shown;
}

// Limits as an administrator's store may hold them, whether or not System Admin lets them
// be typed, with the names and talk delay of an applied "Advanced".
void StoreCase(SystemSetup& setup, float minimum, float maximum, int coils) {
  setup.TraverseMinPos = minimum;
  setup.TraverseMaxPos = maximum;
  setup.MaxNumCoils = coils;
  setup.MaxTension = 70000;
  setup.ControlData.SetName(5, "Go");
  setup.ControlData.SetName(12, "Turns");
  setup.ComTalkDelay = 250;
}

// A recipe in the coil folder that a station never set up keeps beside its store.
class RecipeInDefaultFolder {
 public:
  explicit RecipeInDefaultFolder(const RegistryStore& store)
      : folder_(DefaultCoilFolder(store.Path())), name_("AdminProbe" + std::to_string(::getpid())) {
    std::filesystem::create_directories(folder_);
    CoilRecipe recipe;
    recipe.NumCoils = 5;
    recipe.NumRows = 1;
    if (recipe.SaveAs(folder_, name_) != 1) throw std::runtime_error(recipe.LastError());
  }
  const std::string& Name() const { return name_; }

 private:
  std::string folder_;
  std::string name_;
};

}  // namespace

class WindowAdminTest : public QObject {
  Q_OBJECT

 private slots:
  void aNewStationIsSetUpByTouchAndStartsSetUp() {
    Station station(std::nullopt);
    RecipeInDefaultFolder recipe(station.store);
    CWinderDlg& window = station.Start();
    std::uint32_t now = 4000;
    window.SetLogoClock([&now] { return now; });
    QCOMPARE(window.ControlsEnabled, 0);
    QCOMPARE(station.Find<QComboBox>(controls::COIL_LIST)->count(), 0);
    const std::size_t notices = station.questions.messages.size();

    station.questions.keyboardAnswers = {kAdminPassword};
    const AdminSession session = ScriptAdminSession(station.questions, true);
    ClickLogo(station, now, 3, 300);

    QVERIFY(session.admin->shown);
    QVERIFY(!session.admin->leftOpen);
    QVERIFY(*session.associations && (*session.associations)->shown);
    QCOMPARE(station.questions.keyboardRequests.front().prompt, std::string("Enter Password."));
    QVERIFY(station.questions.keyboardRequests.front().masked);
    QCOMPARE(station.questions.keyboardRequests.front().mode, 23);
    QCOMPARE(station.questions.messages.size(), notices);
    QVERIFY(SettingsStored(station.store));

    // The operator controls are in use at once, with the new limits.
    QCOMPARE(window.ControlsEnabled, 1);
    for (const ButtonChange& change : controls::EnableControlsTable(true)) {
      QVERIFY2(station.Enabled(change.button) == change.enabled,
               std::string(change.button).c_str());
    }
    QCOMPARE(station.Find<QSlider>(controls::TRAVERSE_SLIDER)->minimum(), 0);
    QCOMPARE(station.Find<QSlider>(controls::TRAVERSE_SLIDER)->maximum(), 1250);
    QCOMPARE(station.Find<TouchSpin>(controls::TENSION_SPIN)->Maximum(), 100);
    auto* numbers = station.Find<QComboBox>(controls::COIL_NUMBER);
    QCOMPARE(Items(*numbers), (QStringList{"1", "2", "3", "4", "5"}));
    QCOMPARE(numbers->currentIndex(), 0);
    QCOMPARE(window.krmdata.NumCoils, 5);
    // The coil list shows the folder the station saves to, now that it is set up.
    QVERIFY(Items(*station.Find<QComboBox>(controls::COIL_LIST))
                .contains(QString::fromStdString(recipe.Name())));

    // The names the administrator chose, and the drive link's new talk delay.
    QCOMPARE(station.Find<QLabel>(controls::LabelKey(controls::SPINDLE_SPEED))->text(),
             QStringLiteral("Spindle RPM:"));
    QCOMPARE(station.Find(controls::SPINDLE_SPEED)->accessibleName(),
             QStringLiteral("Spindle RPM:"));
    QCOMPARE(Caption(station, controls::CYCLE_START), QStringLiteral("Go"));
    QCOMPARE(Caption(station, controls::RUN_COIL), QStringLiteral("WIND COIL"));
    QCOMPARE(Heading(station, 0), QStringLiteral("Turns"));
    QCOMPARE(Heading(station, 1), QStringLiteral("Pitch (IN. Per Turn)"));
    QCOMPARE(window.DriveController.TalkDelay, 250u);

    const QByteArray folder = qgetenv("WINDREL_SCREENSHOT_DIR");
    if (!folder.isEmpty()) {
      QVERIFY(window.grab().save(QString::fromLocal8Bit(folder) + "/window-set-up.png"));
    }

    // The next start of the program finds a station that is set up.
    station.window.reset();
    station.questions.messages.clear();
    CWinderDlg& restarted = station.Start();
    QVERIFY(std::find(station.questions.messages.begin(), station.questions.messages.end(),
                      std::string(NOT_SET_UP_NOTICE)) == station.questions.messages.end());
    QCOMPARE(restarted.SystemAdminSetup.SetupDone, 1);
    QCOMPARE(restarted.ControlsEnabled, 1);
    QVERIFY(station.Enabled(controls::SAVE_COIL));
    QCOMPARE(station.Find<QSlider>(controls::TRAVERSE_SLIDER)->maximum(), 1250);
    QCOMPARE(station.Find<TouchSpin>(controls::TENSION_SPIN)->Maximum(), 100);
    QCOMPARE(Items(*station.Find<QComboBox>(controls::COIL_NUMBER)),
             (QStringList{"1", "2", "3", "4", "5"}));
    QCOMPARE(Caption(station, controls::CYCLE_START), QStringLiteral("Go"));
    QCOMPARE(Heading(station, 0), QStringLiteral("Turns"));
    QCOMPARE(restarted.DriveController.TalkDelay, 250u);
    QVERIFY(Items(*station.Find<QComboBox>(controls::COIL_LIST))
                .contains(QString::fromStdString(recipe.Name())));
  }

  void advancedThenCancelRenamesButSavesNothing() {
    Station station(std::nullopt);
    CWinderDlg& window = station.Start();
    std::uint32_t now = 9;
    window.SetLogoClock([&now] { return now; });

    station.questions.keyboardAnswers = {kAdminPassword};
    const AdminSession session = ScriptAdminSession(station.questions, false);
    ClickLogo(station, now, 3, 500);

    QVERIFY(session.admin->shown);
    QVERIFY(!SettingsStored(station.store));
    QCOMPARE(window.ControlsEnabled, 0);
    QVERIFY(!station.Enabled(controls::SAVE_COIL));
    QCOMPARE(station.Find<QComboBox>(controls::COIL_NUMBER)->count(), 0);
    QCOMPARE(Caption(station, controls::CYCLE_START), QStringLiteral("Go"));
    QCOMPARE(Heading(station, 0), QStringLiteral("Turns"));
    QCOMPARE(window.DriveController.TalkDelay, 250u);
  }

  // The Plant Link dialog's save reaches the hook the station restarts its link from, with the
  // new settings already in the window's record; cancelling System Admin afterwards keeps them.
  void aPlantLinkSaveReachesTheStationsHook() {
    Station station;
    CWinderDlg& window = station.Start();
    std::uint32_t now = 9;
    window.SetLogoClock([&now] { return now; });
    std::vector<std::string> brokers;
    window.OnPlantSettingsSaved([&window, &brokers] {
      brokers.push_back(SystemSetup::TextOf(window.SystemAdminSetup.PlantBroker));
    });

    station.questions.keyboardAnswers = {kAdminPassword};
    std::shared_ptr<ModalSeen> plant;
    const auto admin = WhenModal<CSystemAdminDlg>([&plant](CSystemAdminDlg* dialog) {
      plant = WhenModal<CPlantLinkDlg>([](CPlantLinkDlg* link) {
        Find<QLineEdit>(link, QStringLiteral("Broker URL"))->setText("mqtt://plant.example");
        Press(link, QStringLiteral("Save"));
      });
      Press(dialog, QStringLiteral("Plant Link"));
      Press(dialog, QStringLiteral("Cancel"));
    });
    ClickLogo(station, now, 3, 300);

    QVERIFY(admin->shown && !admin->leftOpen);
    QVERIFY(plant && plant->shown && !plant->leftOpen);
    QCOMPARE(brokers, std::vector<std::string>{"mqtt://plant.example"});
    SystemSetup stored(&station.store);
    stored.LoadSettings();
    QCOMPARE(SystemSetup::TextOf(stored.PlantBroker), std::string("mqtt://plant.example"));
  }

  void aWrongPasswordOpensNothing() {
    Station station(std::nullopt);
    CWinderDlg& window = station.Start();
    std::uint32_t now = 100;
    window.SetLogoClock([&now] { return now; });
    const std::size_t notices = station.questions.messages.size();

    UnexpectedDialogs dialogs(&window);
    // The third click opens the prompt, and each further click within the series again.
    station.questions.keyboardAnswers = {"Trelmox", "trelmox ", "qxv"};
    ClickLogo(station, now, 5, 200);

    QCOMPARE(station.questions.keyboardRequests.size(), std::size_t{3});
    QVERIFY(station.questions.keyboardAnswers.empty());
    QVERIFY(dialogs.titles.isEmpty());
    QCOMPARE(station.questions.messages.size(), notices);
    QCOMPARE(window.ControlsEnabled, 0);
    QVERIFY(!SettingsStored(station.store));
  }

  // A limit beyond 16 bits is kept whole: cut, 70000 would offer 4464 and 40000 no range.
  void theTensionArrowsTakeTheWholeLimit() {
    for (const int limit : {100, 40000, 70000}) {
      windrel::testing::SettingsSeed seed;
      seed.MaxTension = limit;
      Station station(seed);
      station.Start();
      auto* spin = station.Find<TouchSpin>(controls::TENSION_SPIN);
      QCOMPARE(spin->Maximum(), limit);
      station.Find<QLineEdit>(controls::TENSION)->setText(QString::number(limit));
      spin->Step(+1);
      QCOMPARE(station.Find<QLineEdit>(controls::TENSION)->text(), QStringLiteral("0"));
    }
  }

  // Start-up and "Save and Apply" put settings into force the same way, whatever the store
  // holds: a span beyond the slider's int range, one below zero, one not a number, a coil
  // limit beyond what a recipe holds, or below zero.
  void startUpAndSaveAndApplyPutTheSameSettingsInForce_data() {
    QTest::addColumn<float>("minimum");
    QTest::addColumn<float>("maximum");
    QTest::addColumn<int>("coils");
    QTest::addColumn<int>("sliderMaximum");
    QTest::addColumn<int>("coilNumbers");
    const float nan = std::numeric_limits<float>::quiet_NaN();
    QTest::newRow("the demo machine") << 0.0f << 12.5f << 8 << 1250 << 8;
    QTest::newRow("a maximum of 30000000") << 0.0f << 30000000.0f << 8 << INT_MAX << 8;
    QTest::newRow("a negative maximum") << 5.0f << -3.0f << 8 << 0 << 8;
    QTest::newRow("a maximum that is not a number") << 0.0f << nan << 8 << 0 << 8;
    QTest::newRow("more coils than a recipe holds")
        << 0.0f << 12.5f << RECIPE_CAPACITY + 1 << 1250 << RECIPE_CAPACITY;
    QTest::newRow("a negative coil limit") << 0.0f << 12.5f << -4 << 1250 << 0;
  }

  void startUpAndSaveAndApplyPutTheSameSettingsInForce() {
    QFETCH(float, minimum);
    QFETCH(float, maximum);
    QFETCH(int, coils);
    QFETCH(int, sliderMaximum);
    QFETCH(int, coilNumbers);

    windrel::testing::SettingsSeed stored;
    stored.adjust = [=](SystemSetup& setup) { StoreCase(setup, minimum, maximum, coils); };
    Station started(stored);
    started.Start();
    const float loaded = started.window->SystemAdminSetup.TraverseMaxPos;
    QVERIFY(loaded == maximum || (std::isnan(loaded) && std::isnan(maximum)));
    QCOMPARE(started.Find<QSlider>(controls::TRAVERSE_SLIDER)->maximum(), sliderMaximum);
    QCOMPARE(started.Find<QComboBox>(controls::COIL_NUMBER)->count(), coilNumbers);

    // The same settings accepted by System Admin at a station that started with others. Not
    // every case can be typed there, so the dialog is closed as "Save and Apply" closes it,
    // over a record that holds them.
    Station applied;
    CWinderDlg& window = applied.Start();
    std::uint32_t now = 50;
    window.SetLogoClock([&now] { return now; });
    applied.questions.keyboardAnswers = {kAdminPassword};
    const auto admin =
        WhenModal<CSystemAdminDlg>([&window, minimum, maximum, coils](CSystemAdminDlg* dialog) {
          StoreCase(window.SystemAdminSetup, minimum, maximum, coils);
          window.SystemAdminSetup.AdvancedApplied = 1;
          dialog->done(QDialog::Accepted);
        });
    ClickLogo(applied, now, 3, 300);
    QVERIFY(admin->shown);
    QVERIFY(!admin->leftOpen);

    QCOMPARE(SettingsShown(applied), SettingsShown(started));
  }

  void theLogoCountsClicksByTheWindowsClock_data() {
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("clicks");
    QTest::addColumn<int>("prompts");
    QTest::newRow("300 ms apart: the third click") << 300 << 3 << 1;
    QTest::newRow("300 ms apart: two clicks") << 300 << 2 << 0;
    QTest::newRow("1000 ms apart still count") << 1000 << 3 << 1;
    QTest::newRow("1001 ms apart") << 1001 << 3 << 0;
    QTest::newRow("1.2 s apart, never") << 1200 << 12 << 0;
  }

  void theLogoCountsClicksByTheWindowsClock() {
    QFETCH(int, step);
    QFETCH(int, clicks);
    QFETCH(int, prompts);
    Station station(std::nullopt);
    CWinderDlg& window = station.Start();
    std::uint32_t now = 0xFFFFFF00u;  // the counter wraps during the series
    window.SetLogoClock([&now] { return now; });

    ClickLogo(station, now, clicks, static_cast<std::uint32_t>(step));
    QCOMPARE(static_cast<int>(station.questions.keyboardRequests.size()), prompts);
  }
};

QTEST_MAIN(WindowAdminTest)
#include "WindowAdmin_test.moc"
