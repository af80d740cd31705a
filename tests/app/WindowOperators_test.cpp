// Operators at the window with OperatorLogin 1: the PIN pad, the badge reader heard from any
// screen, the idle logout on the test's clock, and the role table's refusals on the controls.
// With OperatorLogin 0 (every other window test) none of it is there.
// With WINDREL_SCREENSHOT_DIR set, the login dialog and the window with an operator logged in
// are saved there as pictures.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

#include "OperatorLoginDlg.h"
#include "OperatorStore.h"
#include "StationFixture.h"
#include "WhenModal.h"

using namespace windrel;
using namespace std::chrono_literals;
using windrel::testing::ProcessEvents;
using windrel::testing::Station;

namespace {

// Seed whose adjust step turns OperatorLogin on; Stationed uses it unless a test passes its own
// seed, as LoginOffShowsNothingNew passes an empty one.
testing::SettingsSeed LoginsOn() {
  testing::SettingsSeed seed;
  seed.adjust = [](SystemSetup& setup) { setup.OperatorLogin = 1; };
  return seed;
}

// A Station with two operators added before the window starts: Maria, a setter with PIN 2468 and
// badge CARD-77, and Olle, an operator with PIN 1357 and no badge.
struct Stationed {
  explicit Stationed(std::optional<testing::SettingsSeed> seed = LoginsOn()) : station(seed) {
    for (const windrel::Status& added :
         {operators::AddOperator(station.store, "Maria", operators::Role::Setter, "2468",
                                 "CARD-77"),
          operators::AddOperator(station.store, "Olle", operators::Role::Operator, "1357",
                                 std::nullopt)}) {
      // A failed AddOperator aborts the whole run with its reason, because every test here relies
      // on both operators.
      if (!added) qFatal("%s", added.Reason().c_str());
    }
    CWinderDlg& window = station.Start();
    // The clock reads now each time it is called, not when it is set, so tests move the window's
    // time simply by adding to now.
    window.Operators().SetClock([this] { return now; });
  }

  // Returns an empty string when the window has no OperatorStatus label, as happens with logins
  // off.
  QString Shown() const {
    auto* label = station.window->findChild<QLabel*>(QStringLiteral("OperatorStatus"));
    return label ? label->text() : QString();
  }
  // Null when the window has no LogIn button, which LoginOffShowsNothingNew checks for.
  QPushButton* LogIn() const {
    return station.window->findChild<QPushButton*>(QStringLiteral("LogIn"));
  }
  std::vector<std::string> Logins() const {
    std::vector<std::string> lines;
    for (const journal::Event& event : station.journal.Of<journal::Event>()) {
      if (event.kind == journal::EventKind::Login) lines.push_back(event.text);
    }
    return lines;
  }
  // The operator's commands journaled so far, as the window journals each press it acts on.
  std::size_t Commands() const {
    // Counted afresh on each call, so tests compare the value from before a press with the value
    // after it.
    std::size_t count = 0;
    for (const journal::Event& event : station.journal.Of<journal::Event>()) {
      if (event.kind == journal::EventKind::Command) ++count;
    }
    return count;
  }
  // If the control is missing, QVERIFY records the failure and returns from this helper only, and
  // the calling slot keeps running.
  void Click(std::string_view key) {
    auto* widget = station.Find<QWidget>(key);
    QVERIFY(widget);
    QTest::mouseClick(widget, Qt::LeftButton);
  }

  Station station;
  // Starts 100 hours past the steady clock's epoch and moves only when a test adds to it, so no
  // real time passes for the window's operator logic.
  std::chrono::steady_clock::time_point now{std::chrono::hours(100)};
};

// Presses each digit's key, found by an object name equal to the digit, and then Enter. A missing
// key ends the helper before Enter is pressed.
void TypeOnPad(OperatorLoginDlg& dialog, const QString& digits) {
  for (const QChar digit : digits) {
    auto* key = dialog.findChild<QPushButton*>(QString(digit));
    QVERIFY(key);
    QTest::mouseClick(key, Qt::LeftButton);
  }
  QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("Enter")), Qt::LeftButton);
}

}  // namespace

class WindowOperatorsTest : public QObject {
  Q_OBJECT

 private slots:
  void LoginOffShowsNothingNew() {
    // An empty seed leaves OperatorLogin off, as in every other window test, so neither the LogIn
    // button nor the status label is built.
    Stationed at(testing::SettingsSeed{});
    QVERIFY(!at.LogIn());
    QVERIFY(!at.station.window->findChild<QLabel*>(QStringLiteral("OperatorStatus")));
    QVERIFY(at.station.Enabled("Reset"));
    // Nothing is refused: the press reaches the counter's reset.
    const std::size_t before = at.Commands();
    at.Click("Reset");
    // A refusal is recognised by the word "needs" in a message; none may appear, and the reset
    // must journal exactly one command.
    for (const std::string& message : at.station.questions.messages) {
      QVERIFY2(message.find("needs") == std::string::npos, message.c_str());
    }
    QCOMPARE(at.Commands(), before + 1);
  }

  void PinPadLogsInAndOut() {
    Stationed at;
    QCOMPARE(at.Shown(), QStringLiteral("Operator: none"));
    QCOMPARE(at.LogIn()->text(), QStringLiteral("Log In"));
    QCOMPARE(at.LogIn()->accessibleName(), QStringLiteral("Log In"));

    // refusal is filled inside the dialog callback and compared only after the modal dialog has
    // closed and the click has returned.
    QString refusal;
    const QByteArray folder = qgetenv("WINDREL_SCREENSHOT_DIR");
    // The callback runs once the login dialog is shown modally; seen is dereferenced after the
    // click to confirm the callback ran.
    auto seen = testing::WhenModal<OperatorLoginDlg>([&](OperatorLoginDlg& dialog) {
      QCOMPARE(dialog.windowTitle(), QStringLiteral("Operator Login"));
      // A wrong PIN leaves the dialog open with a notice and an emptied entry; the right PIN typed
      // afterwards closes it.
      TypeOnPad(dialog, QStringLiteral("9999"));
      refusal = dialog.Notice()->text();
      QVERIFY(dialog.isVisible());
      QVERIFY(dialog.Pin()->text().isEmpty());
      if (!folder.isEmpty()) {
        QVERIFY(dialog.grab().save(QString::fromLocal8Bit(folder) + "/operator-login.png"));
      }
      TypeOnPad(dialog, QStringLiteral("1357"));
      QVERIFY(!dialog.isVisible());
    });
    QTest::mouseClick(at.LogIn(), Qt::LeftButton);
    QVERIFY(*seen);
    QCOMPARE(refusal, QStringLiteral("Unknown PIN"));
    QCOMPARE(at.Shown(), QStringLiteral("Operator: Olle (operator)"));
    QCOMPARE(at.LogIn()->text(), QStringLiteral("Log Out"));
    if (!folder.isEmpty()) {
      QVERIFY(
          at.station.window->grab().save(QString::fromLocal8Bit(folder) + "/window-operator.png"));
    }

    // No WhenModal is armed here, so this click must log out directly rather than open the pad
    // again.
    QTest::mouseClick(at.LogIn(), Qt::LeftButton);
    QCOMPARE(at.Shown(), QStringLiteral("Operator: none"));
    // The refused attempt is journaled as well, with its reason and without the digits typed.
    const std::vector<std::string> expected = {"Operator login refused: unknown PIN",
                                               "Operator Olle (operator) logged in by PIN",
                                               "Operator Olle (operator) logged out"};
    QCOMPARE(at.Logins(), expected);
  }

  void RefusedTouchesNameTheRoleAndCycleStopIsNever() {
    Stationed at;
    // With nobody logged in, Reset is still enabled, but the press is refused with a message
    // naming the role it needs, and no command is journaled.
    QVERIFY(at.station.Enabled("Reset"));
    const std::size_t before = at.Commands();
    at.Click("Reset");
    QCOMPARE(at.station.questions.messages.back(),
             std::string("resetting the coil counter needs a setter to log in"));
    QCOMPARE(at.Commands(), before);  // the reset never ran

    // Olle is an operator, still below a setter, so the refusal now also names the role of the
    // operator logged in.
    at.station.window->Operators().LoginWithPin("1357");
    at.Click("Reset");
    QCOMPARE(at.station.questions.messages.back(),
             std::string("resetting the coil counter needs a setter; the operator logged in is "
                         "an operator"));
    QCOMPARE(at.Commands(), before);
    at.station.window->Operators().Logout();

    // Cycle Stop is never refused, whoever is (not) logged in.
    auto* stop = at.station.Find<QPushButton>("Cycle Stop");
    QVERIFY(stop);
    // Cycle Stop is enabled by hand so the click reaches its handler; only the messages shown
    // after this point are searched for a refusal.
    stop->setEnabled(true);
    const std::size_t shown = at.station.questions.messages.size();
    QTest::mouseClick(stop, Qt::LeftButton);
    QCOMPARE(at.Commands(), before + 1);
    for (std::size_t i = shown; i < at.station.questions.messages.size(); ++i) {
      const std::string& message = at.station.questions.messages[i];
      QVERIFY2(message.find("needs") == std::string::npos, message.c_str());
    }

    // Maria is a setter, so the same Reset is now carried out and journaled as one more command.
    at.station.window->Operators().LoginWithPin("2468");
    const std::size_t stopped = at.Commands();
    at.Click("Reset");
    QCOMPARE(at.Commands(), stopped + 1);
  }

  void ABadgeBurstLogsInFromAnyScreen() {
    Stationed at;
    // Another screen over the window, its field holding the focus.
    QDialog other(at.station.window.get());
    auto* field = new QLineEdit(&other);
    (new QVBoxLayout(&other))->addWidget(field);
    other.show();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    other.activateWindow();
    field->setFocus();
    QTRY_VERIFY(field->hasFocus());

    // A person typing: slow keys, then Enter. It stays typing.
    for (const QChar c : QStringLiteral("CARD-77")) {
      // 150 ms between keys on the test's clock counts as typing: the text stays in the field and
      // nobody is logged in.
      at.now += 150ms;
      QTest::keyClick(field, c.toLatin1());
    }
    at.now += 150ms;
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(at.Shown(), QStringLiteral("Operator: none"));
    QCOMPARE(field->text(), QStringLiteral("CARD-77"));
    field->clear();

    // The reader: the same keys within milliseconds, then Enter.
    for (const QChar c : QStringLiteral("CARD-77")) {
      // 4 ms between keys counts as the badge reader: the code is taken out of the field and Maria
      // is logged in.
      at.now += 4ms;
      QTest::keyClick(field, c.toLatin1());
    }
    at.now += 4ms;
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(at.Shown(), QStringLiteral("Operator: Maria (setter)"));
    QCOMPARE(field->text(), QString());  // the code is nobody's typing
    QCOMPARE(at.Logins().back(), std::string("Operator Maria (setter) logged in by badge"));

    // An unknown badge is refused with a reason, and whoever is logged in stays.
    for (const QChar c : QStringLiteral("CARD-78")) QTest::keyClick(field, c.toLatin1());
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(at.station.questions.messages.back(), std::string("Unknown badge"));
    QCOMPARE(at.Shown(), QStringLiteral("Operator: Maria (setter)"));
    // No login line carries a badge code, whether it was accepted or refused.
    for (const std::string& line : at.Logins()) QVERIFY(line.find("CARD") == std::string::npos);
  }

  void IdleLogoutOnTheTestsClock() {
    Stationed at;
    at.station.window->Operators().LoginWithPin("2468");
    QCOMPARE(at.Shown(), QStringLiteral("Operator: Maria (setter)"));
    // The click after 10 minutes restarts the idle time. Maria is still logged in 14 minutes later
    // and is logged out at 15, so the limit lies beyond 14 minutes and at most 15 after the last
    // touch.
    at.now += 10min;
    // A touch anywhere keeps the operator logged in.
    QTest::mouseClick(at.station.window->findChild<QLabel*>(QStringLiteral("OperatorStatus")),
                      Qt::LeftButton);
    at.now += 14min;
    // The idle logout is judged only when CheckIdle runs, against the current value of now.
    at.station.window->Operators().CheckIdle();
    QCOMPARE(at.Shown(), QStringLiteral("Operator: Maria (setter)"));
    at.now += 1min;
    at.station.window->Operators().CheckIdle();
    QCOMPARE(at.Shown(), QStringLiteral("Operator: none"));
    QCOMPARE(at.Logins().back(), std::string("Operator Maria (setter) logged out (idle)"));
  }
};

QTEST_MAIN(WindowOperatorsTest)
#include "WindowOperators_test.moc"
