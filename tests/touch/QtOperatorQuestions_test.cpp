// The station's answers to the questions seam: each question reaches its dialog with what the
// caller asked for, and the operator's answer comes back.
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

#include "CMessageDlg.h"
#include "CTouchCoilSetupDlg.h"
#include "CTouchKeyboardDlg.h"
#include "ModalScript.h"
#include "QtOperatorQuestions.h"

using windrel::KeyboardRequest;
using windrel::QtOperatorQuestions;

class QtOperatorQuestionsTest : public QObject {
  Q_OBJECT

 private slots:
  // With KB_LIMIT set, the fifth field's 5 caps the input, so pressing 1 through 7 yields "12345".
  // The second request passes the same 5 without the flag and gets all seven digits back.
  // KB_DIGITS leaves the letter key A disabled.
  void keyboardTakesTheLimitOnlyWithTheLimitFlag() {
    QtOperatorQuestions questions;
    KeyboardRequest layers{"Number Of Layers", "", windrel::KB_DIGITS | windrel::KB_LIMIT, 5};
    WhenShown<windrel::CTouchKeyboardDlg>([](windrel::CTouchKeyboardDlg& d) {
      QCOMPARE(d.findChild<QLabel*>("Prompt")->text(), QStringLiteral("Number Of Layers"));
      QVERIFY(!d.findChild<QPushButton*>("A")->isEnabled());
      PressAll(d, "1234567");
      Press(d, "Enter");
    });
    QCOMPARE(questions.GetKeyboardText(layers), std::string("12345"));

    KeyboardRequest noFlag{"Enter maximum allowable wire tension.", "", windrel::KB_DIGITS, 5};
    WhenShown<windrel::CTouchKeyboardDlg>([](windrel::CTouchKeyboardDlg& d) {
      PressAll(d, "1234567");
      Press(d, "Enter");
    });
    QCOMPARE(questions.GetKeyboardText(noFlag), std::string("1234567"));
  }

  void aPasswordRequestIsMasked() {
    QtOperatorQuestions questions;
    // The last member asks for masked echo in the text field. Cancel makes GetKeyboardText return
    // an empty string.
    KeyboardRequest password{"Enter Password.", "", 23, 0, true};
    WhenShown<windrel::CTouchKeyboardDlg>([](windrel::CTouchKeyboardDlg& d) {
      QCOMPARE(d.findChild<QLineEdit*>("Text")->echoMode(), QLineEdit::Password);
      Press(d, "Cancel");
    });
    QCOMPARE(questions.GetKeyboardText(password), std::string());
  }

  // The captions M to Q become the fields' accessible names, so Pitch, the second field, carries
  // N. A pitch of 4 is outside ±3.2, so Enter raises the message dialog and keeps the setup open.
  // Then 3.2, at the boundary, is accepted, EditRow returns 1 and row.Pitch becomes 3.2.
  void editRowReportsRangeErrorsInTheMessageDialog() {
    QtOperatorQuestions questions;
    windrel::RecipeRow row{1.0f, 0.5f, 100.0f, 10.0f, 2.0f};
    QString shownMessage;
    WhenShown<windrel::CTouchCoilSetupDlg>([&](windrel::CTouchCoilSetupDlg& d) {
      QCOMPARE(d.findChild<QLineEdit*>("Pitch")->accessibleName(), QStringLiteral("N"));
      QTest::mouseClick(d.findChild<QLineEdit*>("Pitch"), Qt::LeftButton);
      Press(d, "Clear");
      PressAll(d, "4");
      // The range message is a modal dialog of its own over the coil setup.
      WhenShown<windrel::CMessageDlg>([&](windrel::CMessageDlg& message) {
        shownMessage = message.findChild<QTextEdit*>("Message")->toPlainText();
        Press(message, "Done");
      });
      Press(d, "Enter");
      QVERIFY(d.isVisible());
      Press(d, "Clear");
      PressAll(d, "3.2");
      Press(d, "Enter");
    });
    QCOMPARE(questions.EditRow("Enter the values you want for this row.", row,
                               {"M", "N", "O", "P", "Q"}),
             1);
    QCOMPARE(shownMessage, QStringLiteral("The range of Pitch is [-3.2000, +3.2000]."));
    QCOMPARE(row.Pitch, 3.2f);
  }

  void yesNoAsksWithTheWarningIcon_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("yes");
    QTest::newRow("Yes") << "&Yes" << true;
    QTest::newRow("No") << "&No" << false;
  }
  // The data row decides which button is clicked. The button's text must match the data's mnemonic
  // form, and AskYesNo returns true only for Yes.
  void yesNoAsksWithTheWarningIcon() {
    QFETCH(QString, answer);
    QFETCH(bool, yes);
    QtOperatorQuestions questions;
    WhenShown<QMessageBox>([&](QMessageBox& box) {
      QCOMPARE(box.icon(), QMessageBox::Warning);
      QCOMPARE(box.windowTitle(), QStringLiteral("KRM Windrel"));
      QCOMPARE(box.text(), QStringLiteral("Are you sure you want to delete the file: a ?"));
      QAbstractButton* button = box.button(answer == "&Yes" ? QMessageBox::Yes : QMessageBox::No);
      QCOMPARE(button->text(), answer);
      button->click();
    });
    QCOMPARE(questions.AskYesNo("Are you sure you want to delete the file: a ?", "KRM Windrel"),
             yes);
  }

  // The filter, given in description|pattern| form, reaches the dialog in Qt's form. The name
  // field starts with the suggested file name. Typing "line2" with no extension returns line2.dat,
  // because the suffix comes from the filter. Overwrite confirmation stays switched on.
  void saveDialogUsesTheFilterAndAddsItsExtension() {
    QTemporaryDir dir;
    QtOperatorQuestions questions;
    WhenShown<QFileDialog>([&](QFileDialog& dialog) {
      QCOMPARE(dialog.nameFilters(), QStringList{"Binary Data File (*.dat)"});
      QCOMPARE(dialog.acceptMode(), QFileDialog::AcceptSave);
      QVERIFY(dialog.testOption(QFileDialog::DontConfirmOverwrite) == false);
      dialog.setDirectory(dir.path());
      auto* name = dialog.findChild<QLineEdit*>("fileNameEdit");
      QCOMPARE(name->text(), QStringLiteral("KRMExport.dat"));
      name->setText("line2");
      QTest::keyClick(name, Qt::Key_Return);
    });
    const std::string path =
        questions.GetSaveFileName("KRMExport.dat", "Binary Data File (*.dat)|*.dat|");
    QCOMPARE(QString::fromStdString(path), dir.filePath("line2.dat"));

    // Rejecting the open dialog makes GetOpenFileName return an empty string.
    WhenShown<QFileDialog>([](QFileDialog& dialog) { dialog.reject(); });
    QCOMPARE(questions.GetOpenFileName("Binary Data File (*.dat)|*.dat|"), std::string());
  }

  // The export's folder chooser: Qt's own dialog in the touch sizes, folders only, opened where
  // it was asked to start. With WINDREL_SCREENSHOT_DIR set it is saved there as a picture.
  void folderDialogStartsWhereAskedAndShowsFoldersOnly() {
    // Builds a folder that holds both an exports subfolder and a plain file, then opens the
    // chooser on that folder.
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath("usb-stick/exports"));
    QFile file(dir.filePath("usb-stick/notes.txt"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    const QString stick = dir.filePath("usb-stick");
    QtOperatorQuestions questions;
    WhenShown<QFileDialog>([&](QFileDialog& dialog) {
      QCOMPARE(dialog.windowTitle(), QStringLiteral("Export To Folder"));
      QCOMPARE(dialog.accessibleName(), QStringLiteral("Export To Folder"));
      QVERIFY(dialog.testOption(QFileDialog::DontUseNativeDialog));
      QVERIFY(dialog.testOption(QFileDialog::ShowDirsOnly));
      QCOMPARE(dialog.fileMode(), QFileDialog::Directory);
      // Both sides go through canonicalPath, so a temporary path reached through a symbolic link
      // still compares equal.
      QCOMPARE(QDir(dialog.directory()).canonicalPath(), QDir(stick).canonicalPath());
      // The chooser must be at least 900 pixels wide, or as wide as the available screen when that
      // is narrower. Every visible button must be at least 44 pixels tall.
      QVERIFY(dialog.width() >= 900 || dialog.width() == dialog.screen()->availableSize().width());
      for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
        if (button->isVisible()) QVERIFY2(button->height() >= 44, qPrintable(button->text()));
      }
      const QString pictures = qEnvironmentVariable("WINDREL_SCREENSHOT_DIR");
      if (!pictures.isEmpty()) {
        // Waits 200 ms before grabbing the dialog into a PNG in that folder.
        QTest::qWait(200);
        dialog.grab().save(pictures + "/folder-chooser.png");
      }
      auto* name = dialog.findChild<QLineEdit*>("fileNameEdit");
      name->setText("exports");
      QTest::keyClick(name, Qt::Key_Return);
    });
    // Typing the subfolder's name and pressing Return returns its full path. The second call,
    // which is rejected, returns an empty string.
    const std::string chosen = questions.GetFolderName("Export To Folder", stick.toStdString());
    QCOMPARE(QString::fromStdString(chosen), dir.filePath("usb-stick/exports"));

    WhenShown<QFileDialog>([](QFileDialog& dialog) { dialog.reject(); });
    QCOMPARE(questions.GetFolderName("Export To Folder", stick.toStdString()), std::string());
  }
};

QTEST_MAIN(QtOperatorQuestionsTest)
#include "QtOperatorQuestions_test.moc"
