// The touch keyboard on the offscreen platform, worked as an operator works it.
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

#include "CTouchKeyboardDlg.h"
#include "ModalScript.h"
#include "OperatorQuestions.h"

using windrel::CTouchKeyboardDlg;

namespace {

QLineEdit& Field(CTouchKeyboardDlg& dialog) {
  return *dialog.findChild<QLineEdit*>(QStringLiteral("Text"));
}

// What the keyboard returns when `script` works it.
QString Run(const QString& initial, int mode, std::function<void(CTouchKeyboardDlg&)> script,
            int maxLength = 0, bool masked = false) {
  CTouchKeyboardDlg dialog;
  // MaxLength applies only together with the KB_LIMIT mode flag. With 0 and no flag, the field
  // allows 200 characters.
  dialog.MaxLength = maxLength;
  dialog.Masked = masked;
  // The script is queued before GetKeyboardText is called, because that call returns the
  // keyboard's text only after the script has ended the dialog with Enter, Cancel, Escape or
  // close.
  WhenShown<CTouchKeyboardDlg>(std::move(script));
  return dialog.GetKeyboardText(QStringLiteral("Enter a file name to save as."), initial, mode);
}

const int kDigitsLetters = windrel::KB_DIGITS | windrel::KB_LETTERS;

}  // namespace

class TouchKeyboardTest : public QObject {
  Q_OBJECT

 private slots:
  void opensWithPromptAndTheInitialTextSelected() {
    // The prompt is also the field's accessible name. The initial text starts out selected, so the
    // first key typed replaces it.
    Run(QStringLiteral("coil7"), kDigitsLetters, [](CTouchKeyboardDlg& dialog) {
      QCOMPARE(dialog.windowTitle(), QStringLiteral("Touch Keyboard"));
      QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("Prompt"))->text(),
               QStringLiteral("Enter a file name to save as."));
      QLineEdit& field = Field(dialog);
      QCOMPARE(field.accessibleName(), QStringLiteral("Enter a file name to save as."));
      QVERIFY(field.hasFocus());
      QCOMPARE(field.selectedText(), QStringLiteral("coil7"));
      // Cancel ends the dialog so that Run can return. The returned text is not checked here.
      Press(dialog, "Cancel");
    });
  }

  void keysTypeAndTheFirstReplacesTheInitialText() {
    QCOMPARE(Run(QString(), kDigitsLetters,
                 [](CTouchKeyboardDlg& dialog) {
                   // Letter keys are captioned in capitals but type lower case, so "A" gives "a".
                   Press(dialog, "A");
                   Press(dialog, "Enter");
                 }),
             QStringLiteral("a"));
    QCOMPARE(Run(QStringLiteral("12"), windrel::KB_DIGITS,
                 [](CTouchKeyboardDlg& dialog) {
                   // The first key replaces the selected "12" with "3", and the second key
                   // appends, giving "33".
                   Press(dialog, "3");
                   QCOMPARE(Field(dialog).text(), QStringLiteral("3"));
                   Press(dialog, "3");
                   Press(dialog, "Enter");
                 }),
             QStringLiteral("33"));
    // A first Backspace deletes the selected initial text.
    QCOMPARE(Run(QStringLiteral("12"), windrel::KB_DIGITS,
                 [](CTouchKeyboardDlg& dialog) {
                   // With "12" selected, Backspace deletes the selection and leaves the field
                   // empty, so "7" is the whole result.
                   Press(dialog, "Backspace");
                   Press(dialog, "7");
                   Press(dialog, "Enter");
                 }),
             QStringLiteral("7"));
  }

  void everyWayOutButEnterReturnsEmpty_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("Cancel") << "Cancel";
    QTest::newRow("Escape") << "Escape";
    QTest::newRow("close box") << "close";
    // This is the only row where nothing is typed before leaving. An empty field confirmed with
    // Enter gives the same empty result as cancelling.
    QTest::newRow("Enter on an empty field") << "Enter";
  }
  void everyWayOutButEnterReturnsEmpty() {
    QFETCH(QString, how);
    const QString text = Run(QStringLiteral("old"), kDigitsLetters, [how](CTouchKeyboardDlg& d) {
      // Clear runs first in every row. In the other rows "B" is typed, so the empty result comes
      // from the way out and not from an empty field.
      Press(d, "Clear");
      QVERIFY(Field(d).text().isEmpty());
      if (how != "Enter") Press(d, "B");
      if (how == "Escape") {
        // Escape arrives as a physical key on the field, not as a touch key.
        QTest::keyClick(&Field(d), Qt::Key_Escape);
      } else if (how == "close") {
        // close() stands for the window's close box.
        d.close();
      } else {
        Press(d, how);
      }
    });
    QCOMPARE(text, QString());
  }

  void returnOnAPhysicalKeyboardConfirms() {
    QCOMPARE(Run(QString(), kDigitsLetters,
                 [](CTouchKeyboardDlg& dialog) {
                   // Keys typed on a physical keyboard go straight into the field. Return then
                   // confirms the same way the Enter key does.
                   QTest::keyClicks(&Field(dialog), "ab1");
                   QTest::keyClick(&Field(dialog), Qt::Key_Return);
                 }),
             QStringLiteral("ab1"));
  }

  void modeDisablesKeyGroups_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("enabled");
    QTest::addColumn<QString>("disabled");
    // The enabled and disabled columns are strings of key captions. Each character is looked up as
    // a button with that object name.
    QTest::newRow("file name") << 3 << "09AZ"
                               << "+-_.";
    QTest::newRow("layers") << 33 << "0159"
                            << "AZ+-_.";
    QTest::newRow("home position") << 41 << "09."
                                   << "AZ+-_";
    // An empty disabled string means every listed key is on, and PressAll then presses nothing.
    QTest::newRow("password") << 23 << "09AZ+-_."
                              << "";
  }
  void modeDisablesKeyGroups() {
    QFETCH(int, mode);
    QFETCH(QString, enabled);
    QFETCH(QString, disabled);
    // Capturing by reference is sound here because the lambda runs inside Run, before the fetched
    // values go out of scope.
    const QString text = Run(QString(), mode, [&](CTouchKeyboardDlg& dialog) {
      for (const QChar c : enabled) {
        QVERIFY2(dialog.findChild<QPushButton*>(QString(c))->isEnabled(), qPrintable(QString(c)));
      }
      for (const QChar c : disabled) {
        QVERIFY2(!dialog.findChild<QPushButton*>(QString(c))->isEnabled(), qPrintable(QString(c)));
      }
      // The four command buttons stay enabled in every mode tested.
      for (const QString command : {"Clear", "Backspace", "Cancel", "Enter"}) {
        QVERIFY(dialog.findChild<QPushButton*>(command)->isEnabled());
      }
      // Touching every disabled key types nothing.
      PressAll(dialog, disabled);
      // Disabled keys typed nothing, so Enter confirms an empty field and Run returns an empty
      // string.
      Press(dialog, "Enter");
    });
    QCOMPARE(text, QString());
  }

  void symbolKeysTypeThemselves() {
    // Mode 23 enables the symbol keys. A letter among them still comes out in lower case: "Q"
    // gives "q".
    QCOMPARE(Run(QString(), 23,
                 [](CTouchKeyboardDlg& dialog) {
                   PressAll(dialog, "+-_.Q");
                   Press(dialog, "Enter");
                 }),
             QStringLiteral("+-_.q"));
  }

  void limitHoldsForKeysAndAPhysicalKeyboard() {
    const int layers = windrel::KB_DIGITS | windrel::KB_LIMIT;
    QCOMPARE(Run(
                 QString(), layers,
                 [](CTouchKeyboardDlg& dialog) {
                   // With KB_LIMIT set and MaxLength 5, the sixth key is dropped, and so are the
                   // physical keys "7" and "8".
                   PressAll(dialog, "123456");
                   QCOMPARE(Field(dialog).text(), QStringLiteral("12345"));
                   QTest::keyClicks(&Field(dialog), "78");
                   Press(dialog, "Enter");
                 },
                 5),
             QStringLiteral("12345"));
    // Without the flag the limit is 200, whatever MaxLength says.
    QCOMPARE(Run(
                 QString(), windrel::KB_DIGITS,
                 [](CTouchKeyboardDlg& dialog) {
                   // Without KB_LIMIT, 205 physical key presses are cut to 200, even though
                   // MaxLength is 5.
                   QTest::keyClicks(&Field(dialog), QString(205, '4'));
                   Press(dialog, "Enter");
                 },
                 5)
                 .size(),
             200);
    // A longer initial text is shown whole; only the keys are held to the limit.
    QCOMPARE(Run(
                 QStringLiteral("1234567"), layers,
                 [](CTouchKeyboardDlg& dialog) {
                   QCOMPARE(Field(dialog).text(), QStringLiteral("1234567"));
                   // end(false) moves the caret to the end without selecting. Otherwise "8" would
                   // replace the selected text instead of being refused for length.
                   Field(dialog).end(false);
                   Press(dialog, "8");
                   QTest::keyClicks(&Field(dialog), "9");
                   Press(dialog, "Enter");
                 },
                 5),
             QStringLiteral("1234567"));
  }

  void backspaceDeletesTheSelectionOrTheCharacterBeforeTheCaret() {
    QCOMPARE(Run(QStringLiteral("abcdef"), kDigitsLetters,
                 [](CTouchKeyboardDlg& dialog) {
                   // setSelection(1, 3) selects "bcd", so Backspace leaves "aef".
                   Field(dialog).setSelection(1, 3);
                   Press(dialog, "Backspace");
                   QCOMPARE(Field(dialog).text(), QStringLiteral("aef"));
                   // With the caret at 0 there is nothing before it, so Backspace changes nothing.
                   Field(dialog).home(false);
                   Press(dialog, "Backspace");
                   QCOMPARE(Field(dialog).text(), QStringLiteral("aef"));
                   // The caret now sits between "e" and "f", so Backspace removes "e" and gives
                   // "af".
                   Field(dialog).setCursorPosition(2);
                   Press(dialog, "Backspace");
                   Press(dialog, "Enter");
                 }),
             QStringLiteral("af"));
  }

  void aPhysicalKeyboardTypesWhateverTheMode() {
    QCOMPARE(Run(QString(), windrel::KB_DIGITS,
                 [](CTouchKeyboardDlg& dialog) {
                   // The mode allows digit keys only, yet physical typing keeps letters, capitals
                   // and "+".
                   QTest::keyClicks(&Field(dialog), "Ab+9");
                   Press(dialog, "Enter");
                 }),
             QStringLiteral("Ab+9"));
  }

  void aPasswordShowsDots() {
    QCOMPARE(Run(
                 QString(), 23,
                 [](CTouchKeyboardDlg& dialog) {
                   // Masked shows dots: displayText has three characters, none of them the typed
                   // "qxv", while the returned text is the real one.
                   PressAll(dialog, "QXV");
                   QLineEdit& field = Field(dialog);
                   QCOMPARE(field.echoMode(), QLineEdit::Password);
                   QVERIFY(!field.displayText().contains(QStringLiteral("qxv")));
                   QCOMPARE(field.displayText().size(), 3);
                   Press(dialog, "Enter");
                 },
                 0, true),
             QStringLiteral("qxv"));
    // Other entries are shown as typed.
    Run(QString(), kDigitsLetters, [](CTouchKeyboardDlg& dialog) {
      Press(dialog, "Q");
      QCOMPARE(Field(dialog).displayText(), QStringLiteral("q"));
      Press(dialog, "Cancel");
    });
  }

  void keysAreLaidOutInRowsNamedByTheirCaptions() {
    Run(QString(), kDigitsLetters, [](CTouchKeyboardDlg& dialog) {
      const QStringList rows{"1234567890", "ABCDEFGHIJ", "KLMNOPQRST", "UVWXYZ+-_."};
      // Starting at -1 lets the first row pass the check that each row's top lies below the
      // previous one.
      int previousRowTop = -1;
      for (const QString& row : rows) {
        const QPushButton* first = dialog.findChild<QPushButton*>(QString(row.at(0)));
        QVERIFY(first->geometry().top() > previousRowTop);
        previousRowTop = first->geometry().top();
        int previousLeft = -1;
        for (const QChar c : row) {
          const QPushButton* key = dialog.findChild<QPushButton*>(QString(c));
          QVERIFY2(key != nullptr, qPrintable(QString(c)));
          QCOMPARE(key->text(), QString(c));
          QCOMPARE(key->accessibleName(), QString(c));
          // Every key in a row shares the top of the row's first key and lies further right than
          // the key before it.
          QCOMPARE(key->geometry().top(), previousRowTop);
          QVERIFY(key->geometry().left() > previousLeft);
          previousLeft = key->geometry().left();
          // Each key is at least 48 by 48 pixels.
          QVERIFY(key->width() >= 48 && key->height() >= 48);
        }
      }
      // The command buttons lie below the last row of keys, in this order from left to right.
      const QStringList commands{"Clear", "Backspace", "Cancel", "Enter"};
      int previousLeft = -1;
      for (const QString& caption : commands) {
        const QPushButton* button = dialog.findChild<QPushButton*>(caption);
        QCOMPARE(button->accessibleName(), caption);
        QVERIFY(button->geometry().top() > previousRowTop);
        QVERIFY(button->geometry().left() > previousLeft);
        previousLeft = button->geometry().left();
      }
      Press(dialog, "Cancel");
    });
  }
};

// QTEST_MAIN creates the application object. The .moc include below is needed because the Q_OBJECT
// class is declared in this .cpp file.
QTEST_MAIN(TouchKeyboardTest)
#include "TouchKeyboard_test.moc"
