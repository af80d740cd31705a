// The touch coil setup on the offscreen platform, worked as an operator works it.
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

#include "CTouchCoilSetupDlg.h"
#include "ModalScript.h"
#include "ScriptedQuestions.h"

using windrel::CTouchCoilSetupDlg;
using windrel::RecipeRow;
using windrel::testing::ScriptedQuestions;

namespace {

// Object names of the five line edits, in RecipeRow order. Field, Tap and Enter index this array
// from 0 to 4.
const char* const kFields[] = {"Position", "Pitch", "SpindleRpm", "TurnsPerLayer", "MovePosition"};
// Captions passed to EditRow. opensWithTheRowUnderItsCaptions shows that the dialog uses whichever
// captions it is given for the group titles and accessible names.
const std::array<QString, 5> kCaptions = {"Position (Turns)", "Pitch (In. Per Turn)",
                                          "Spindle (Rpm)", "#Turns/Layer", "Move/Position (In.)"};
// Shown with three decimals as 100.000, 0.125, 300.000, 80.000 and 1.250. Every Run starts from
// it, so comparing the result with kRow shows whether the row was written.
const RecipeRow kRow = {100.0f, 0.125f, 300.0f, 80.0f, 1.25f};
const QString kPrompt = QStringLiteral("Enter the values you want for this row.");

QLineEdit& Field(CTouchCoilSetupDlg& dialog, int index) {
  return *dialog.findChild<QLineEdit*>(kFields[index]);
}

QString PromptText(CTouchCoilSetupDlg& dialog) {
  return dialog.findChild<QLabel*>(QStringLiteral("Prompt"))->text();
}

// Taps a field, as the operator does to choose where the key pad types.
void Tap(CTouchCoilSetupDlg& dialog, int index) {
  QLineEdit& field = Field(dialog, index);
  // Clicking near the right edge puts the cursor after the text, so a key pad press appends, for
  // example "300.000" plus 5 gives "300.0005".
  QTest::mouseClick(&field, Qt::LeftButton, {}, QPoint(field.width() - 4, field.height() / 2));
}

// Replaces a field's text through the key pad: Clear, then the keys.
void Enter(CTouchCoilSetupDlg& dialog, int index, const QString& keys) {
  Tap(dialog, index);
  // Clear empties the tapped field first, so the field ends up holding exactly the keys pressed.
  Press(dialog, "Clear");
  PressAll(dialog, keys);
}

struct Outcome {
  int result;
  RecipeRow row;
};

// The dialog asks through the caller's ScriptedQuestions, so the test can inspect messages,
// messageBoxes and beeps afterwards. The script is queued before EditRow blocks in its modal loop.
// The returned row is the copy EditRow worked on, which shows whether the dialog wrote it.
Outcome Run(ScriptedQuestions& questions, std::function<void(CTouchCoilSetupDlg&)> script) {
  CTouchCoilSetupDlg dialog(questions);
  RecipeRow row = kRow;
  WhenShown<CTouchCoilSetupDlg>(std::move(script));
  const int result = dialog.EditRow(kPrompt, row, kCaptions);
  return {result, row};
}

bool Same(const RecipeRow& a, const RecipeRow& b) {
  // Compares all five fields exactly, with no tolerance.
  return a.Position == b.Position && a.Pitch == b.Pitch && a.SpindleRpm == b.SpindleRpm &&
         a.TurnsPerLayer == b.TurnsPerLayer && a.MovePosition == b.MovePosition;
}

}  // namespace

class TouchCoilSetupTest : public QObject {
  Q_OBJECT

 private slots:
  // Renamed captions replace kCaptions here to show that the dialog uses the ones it is given. The
  // first field opens focused with its text selected, and ActiveField 0 is where the key pad
  // types.
  void opensWithTheRowUnderItsCaptions() {
    ScriptedQuestions questions;
    const std::array<QString, 5> renamed = {"Turns", "Pitch", "RPM", "Per Layer", "Move"};
    CTouchCoilSetupDlg dialog(questions);
    RecipeRow row = kRow;
    WhenShown<CTouchCoilSetupDlg>([&](CTouchCoilSetupDlg& d) {
      QCOMPARE(d.windowTitle(), QStringLiteral("Touch Coil Setup"));
      QCOMPARE(PromptText(d), kPrompt);
      const QStringList shown{"100.000", "0.125", "300.000", "80.000", "1.250"};
      for (int i = 0; i < 5; ++i) {
        QCOMPARE(Field(d, i).text(), shown[i]);
        QCOMPARE(Field(d, i).accessibleName(), renamed[static_cast<size_t>(i)]);
        auto* group = qobject_cast<QGroupBox*>(Field(d, i).parentWidget());
        QCOMPARE(group->title(), renamed[static_cast<size_t>(i)]);
      }
      QVERIFY(Field(d, 0).hasFocus());
      QCOMPARE(Field(d, 0).selectedText(), QStringLiteral("100.000"));
      QCOMPARE(d.ActiveField, 0);
      // The first key replaces the position.
      Press(d, "5");
      QCOMPARE(Field(d, 0).text(), QStringLiteral("5"));
      Press(d, "Enter");
    });
    // Only the position changes, from 100 to 5; the other four keep kRow's values.
    QCOMPARE(dialog.EditRow(kPrompt, row, renamed), 1);
    QVERIFY(Same(row, {5.0f, 0.125f, 300.0f, 80.0f, 1.25f}));
  }

  // Tapping field 2 moves ActiveField, so 5 is appended there and field 0 is unchanged. The two
  // Backspaces remove the 5 and one zero, leaving "300.00", which is still 300. "-.5" and "+3.2"
  // parse to -0.5 and 3.2, and neither the message nor the message-box seam is used.
  void theKeyPadTypesIntoTheTappedField() {
    ScriptedQuestions questions;
    const Outcome outcome = Run(questions, [](CTouchCoilSetupDlg& dialog) {
      Tap(dialog, 2);
      QCOMPARE(dialog.ActiveField, 2);
      Press(dialog, "5");
      QCOMPARE(Field(dialog, 2).text(), QStringLiteral("300.0005"));
      QCOMPARE(Field(dialog, 0).text(), QStringLiteral("100.000"));
      Press(dialog, "Backspace");
      Press(dialog, "Backspace");
      Enter(dialog, 4, "-.5");
      Enter(dialog, 1, "+3.2");
      Press(dialog, "Enter");
    });
    QCOMPARE(outcome.result, 1);
    QVERIFY(Same(outcome.row, {100.0f, 3.2f, 300.0f, 80.0f, -0.5f}));
    QVERIFY(questions.messages.empty());
    QVERIFY(questions.messageBoxes.empty());
  }

  void fieldsHoldNineCharactersAndTypeDigitsOnlyFromAPhysicalKeyboard() {
    ScriptedQuestions questions;
    Run(questions, [](CTouchCoilSetupDlg& dialog) {
      Enter(dialog, 3, "-1234.5678");
      // "-1234.5678" is ten characters, so the ninth character is the last one kept and the final
      // 8 is dropped.
      QCOMPARE(Field(dialog, 3).text(), QStringLiteral("-1234.567"));
      Press(dialog, "Clear");
      // From a physical keyboard only the digits 1 and 2 are typed. The letter, point and sign
      // keys are ignored, leaving "12".
      QTest::keyClicks(&Field(dialog, 3), "1a.-+2");
      QCOMPARE(Field(dialog, 3).text(), QStringLiteral("12"));
      Press(dialog, "Cancel");
    });
  }

  void anEmptyFieldKeepsTheDialogOpenWithTheNoticeAndABeep() {
    ScriptedQuestions questions;
    const Outcome outcome = Run(questions, [&](CTouchCoilSetupDlg& dialog) {
      Enter(dialog, 0, "7");
      Tap(dialog, 3);
      Press(dialog, "Clear");
      // With field 3 empty, Enter beeps once, keeps the dialog open and replaces the prompt with
      // the notice, without using either message seam.
      Press(dialog, "Enter");
      QVERIFY(dialog.isVisible());
      QCOMPARE(PromptText(dialog),
               QStringLiteral("***All Fields Must Contain Legitimate Values.***"));
      QCOMPARE(questions.beeps, 1);
      QVERIFY(questions.messages.empty());
      QVERIFY(questions.messageBoxes.empty());
      // The notice stays once the operator has corrected the field.
      PressAll(dialog, "12");
      Press(dialog, "Enter");
    });
    QCOMPARE(outcome.result, 1);
    QCOMPARE(outcome.row.TurnsPerLayer, 12.0f);
    QCOMPARE(outcome.row.Position, 7.0f);
  }

  // Each row puts a value just past its field's limit into first; for example, 3.2001 is past
  // Pitch's ±3.2. When second is not -1, that field gets 9999. In the pitch row this is also past
  // Move's ±32, yet only Pitch's message may appear.
  void outOfRangeShowsOnlyTheFirstFieldsMessageAndStaysOpen_data() {
    QTest::addColumn<int>("first");
    QTest::addColumn<QString>("firstValue");
    QTest::addColumn<int>("second");
    QTest::addColumn<QString>("message");
    QTest::newRow("pitch before move")
        << 1 << "3.2001" << 4 << "The range of Pitch is [-3.2000, +3.2000].";
    QTest::newRow("move") << 4 << "-32.5" << -1
                          << "The range of Move Position is [-32.000, +32.000].";
    QTest::newRow("position before spindle")
        << 0 << "-3201" << 2 << "The range of Position (Turns) is [-3200.0, +3200.0].";
  }
  void outOfRangeShowsOnlyTheFirstFieldsMessageAndStaysOpen() {
    QFETCH(int, first);
    QFETCH(QString, firstValue);
    QFETCH(int, second);
    QFETCH(QString, message);
    ScriptedQuestions questions;
    const Outcome outcome = Run(questions, [&](CTouchCoilSetupDlg& dialog) {
      // The second field is filled first, so the field edited first is not the one reported. The
      // report follows field order.
      if (second >= 0) Enter(dialog, second, "9999");
      Enter(dialog, first, firstValue);
      Press(dialog, "Enter");
      QVERIFY(dialog.isVisible());
      // A range error sends exactly one message through the seam, with no beep and with the prompt
      // unchanged, unlike the empty-field notice. The Cancel that follows returns 0 and leaves the
      // row as kRow, despite the edits.
      QCOMPARE(questions.messages.size(), size_t{1});
      QCOMPARE(QString::fromStdString(questions.messages.front()), message);
      QCOMPARE(questions.beeps, 0);
      QCOMPARE(PromptText(dialog), kPrompt);
      Press(dialog, "Cancel");
    });
    QCOMPARE(outcome.result, 0);
    QVERIFY(Same(outcome.row, kRow));
  }

  // Dismisses the dialog with the Cancel key, with Escape typed into a field, or with close(), as
  // the title bar's close box does.
  void cancelEscapeAndCloseLeaveTheRowUntouched_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("Cancel") << "Cancel";
    QTest::newRow("Escape") << "Escape";
    QTest::newRow("close box") << "close";
  }
  void cancelEscapeAndCloseLeaveTheRowUntouched() {
    QFETCH(QString, how);
    ScriptedQuestions questions;
    const Outcome outcome = Run(questions, [how](CTouchCoilSetupDlg& dialog) {
      // These edits come before dismissal, so the untouched row shows that EditRow writes the row
      // only on acceptance.
      Enter(dialog, 1, "1.5");
      Enter(dialog, 2, "100");
      if (how == "Escape") {
        QTest::keyClick(&Field(dialog, 2), Qt::Key_Escape);
      } else if (how == "close") {
        dialog.close();
      } else {
        Press(dialog, how);
      }
    });
    QCOMPARE(outcome.result, 0);
    QVERIFY(Same(outcome.row, kRow));
  }

  // Each key is found by an object name equal to its caption, carries that caption as its
  // accessible name, and is at least 48 by 48 pixels. Left edges must rise strictly, so the
  // thirteen digit and sign keys run left to right in one row, followed by the four command keys
  // from the left again.
  void keysAreTouchSizedAndNamedByTheirCaptions() {
    ScriptedQuestions questions;
    Run(questions, [](CTouchCoilSetupDlg& dialog) {
      const QStringList captions{"1", "2", "3", "4", "5",     "6",         "7",      "8",    "9",
                                 "0", ".", "+", "-", "Clear", "Backspace", "Cancel", "Enter"};
      int previousLeft = -1;
      for (const QString& caption : captions) {
        const QPushButton* key = dialog.findChild<QPushButton*>(caption);
        QVERIFY2(key != nullptr, qPrintable(caption));
        QCOMPARE(key->accessibleName(), caption);
        QVERIFY(key->width() >= 48 && key->height() >= 48);
        if (caption == "Clear") previousLeft = -1;  // the command row starts again at the left
        QVERIFY2(key->geometry().left() > previousLeft, qPrintable(caption));
        previousLeft = key->geometry().left();
      }
      Press(dialog, "Cancel");
    });
  }
};

QTEST_MAIN(TouchCoilSetupTest)
#include "TouchCoilSetup_test.moc"
