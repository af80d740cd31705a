// The "Important Message" and about dialogs on the offscreen platform.
#include <QGroupBox>
#include <QLabel>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

#include "CAboutDlg.h"
#include "CMessageDlg.h"
#include "ModalScript.h"

using windrel::CAboutDlg;
using windrel::CMessageDlg;

namespace {

// Finds the message text box by its object name, the way every check here finds the widgets it
// inspects.
QTextEdit& Box(QDialog& dialog) {
  return *dialog.findChild<QTextEdit*>(QStringLiteral("Message"));
}

}  // namespace

class MessageAndAboutTest : public QObject {
  Q_OBJECT

 private slots:
  // WhenShown queues the script before ShowMessage enters its modal loop, so the script runs on
  // the open dialog. Pressing Done makes ShowMessage return Accepted. The < and & show up
  // literally, and the two blocks confirm that the line feed split the text. The typed keys leave
  // the text unchanged because the box is read-only. The missing close and system-menu hints keep
  // a title bar without a close box.
  void showsTheTextReadOnlyOnItsBackground() {
    CMessageDlg dialog;
    WhenShown<CMessageDlg>([](CMessageDlg& d) {
      QCOMPARE(d.windowTitle(), QStringLiteral("Important Message"));
      QCOMPARE(d.findChild<QGroupBox*>(QStringLiteral("Information"))->title(),
               QStringLiteral("Information"));
      QTextEdit& box = Box(d);
      QVERIFY(box.isReadOnly());
      // Line feeds make lines; markup characters are shown as written.
      QCOMPARE(box.toPlainText(), QStringLiteral("Coil <A&B>\nnot found."));
      QCOMPARE(box.document()->blockCount(), 2);
      QCOMPARE(box.palette().color(QPalette::Base), QColor(120, 120, 190));
      QVERIFY(!(d.windowFlags() & Qt::WindowCloseButtonHint));
      QVERIFY(!(d.windowFlags() & Qt::WindowSystemMenuHint));
      QVERIFY(d.windowFlags() & Qt::WindowTitleHint);
      QTest::keyClicks(&box, "typed");
      QCOMPARE(box.toPlainText(), QStringLiteral("Coil <A&B>\nnot found."));
      Press(d, "Done");
    });
    QCOMPARE(dialog.ShowMessage(QStringLiteral("Coil <A&B>\nnot found.")), int(QDialog::Accepted));
  }

  void aLongMessageScrolls() {
    CMessageDlg dialog;
    QStringList lines;
    // Eighty lines are more than the box can show, so the vertical scroll bar's maximum rises
    // above 0.
    for (int i = 0; i < 80; ++i) lines << QStringLiteral("Row %1 is out of range.").arg(i);
    WhenShown<CMessageDlg>([](CMessageDlg& d) {
      QVERIFY(Box(d).verticalScrollBar()->maximum() > 0);
      Press(d, "Done");
    });
    dialog.ShowMessage(lines.join('\n'));
  }

  // Each row gives a key, whether focus first moves into the text box, and the exec result
  // expected. The middle row checks that Enter still accepts while the read-only box holds focus.
  void enterAndEscapeDismiss_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("inTheBox");
    QTest::addColumn<int>("result");
    QTest::newRow("Enter") << int(Qt::Key_Return) << false << int(QDialog::Accepted);
    QTest::newRow("Enter after tapping the text")
        << int(Qt::Key_Return) << true << int(QDialog::Accepted);
    QTest::newRow("Escape") << int(Qt::Key_Escape) << false << int(QDialog::Rejected);
  }
  void enterAndEscapeDismiss() {
    QFETCH(int, key);
    QFETCH(bool, inTheBox);
    QFETCH(int, result);
    CMessageDlg dialog;
    WhenShown<CMessageDlg>([&](CMessageDlg& d) {
      if (inTheBox) {
        QTest::mouseClick(Box(d).viewport(), Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), &Box(d));
      }
      // The key goes to whichever widget has focus, as a physical keyboard's would.
      QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
    });
    QCOMPARE(dialog.ShowMessage(QStringLiteral("The system has not been set up.")), result);
  }

  void aboutNamesTheMakerAndOpensItsPageWhileStayingOpen() {
    QTemporaryDir dir;
    const QString record = dir.filePath("opened");
    const QString viewer = dir.filePath("viewer.sh");
    QFile script(viewer);
    QVERIFY(script.open(QIODevice::WriteOnly));
    // The viewer writes its first argument to a .tmp file and then moves it into place, so the
    // record file appears only once it is complete. That keeps QTRY_VERIFY from reading it
    // half-written.
    script.write(QStringLiteral("#!/bin/sh\necho \"$1\" > '%1.tmp' && mv '%1.tmp' '%1'\n")
                     .arg(record)
                     .toUtf8());
    script.close();
    // The owner-execute bit lets the dialog run the script as its viewer through WINDREL_VIEWER.
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("WINDREL_VIEWER", viewer.toUtf8());

    CAboutDlg dialog;
    WhenShown<CAboutDlg>([&](CAboutDlg& d) {
      QCOMPARE(d.windowTitle(), QStringLiteral("About Korvane Mfg."));
      const QString text = d.findChild<QLabel*>(QStringLiteral("AboutText"))->text();
      QVERIFY(text.contains(QStringLiteral("Korvane Mfg.")));
      QVERIFY(text.contains(QStringLiteral("Windrel Version 1.0")));
      QVERIFY(!d.findChild<QLabel*>(QStringLiteral("Picture"))->pixmap().isNull());
      Press(d, QString::fromLatin1(windrel::MAKER_WEB_ADDRESS));
      // The viewer runs as a separate process, so QTRY_VERIFY polls while processing events until
      // the file appears. The dialog must still be visible afterwards, because opening the page
      // does not close it.
      QTRY_VERIFY(QFile::exists(record));
      QVERIFY(d.isVisible());
      Press(d, "OK");
    });
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    // The variable is unset so that later code in this process does not run the script.
    qunsetenv("WINDREL_VIEWER");
    QFile opened(record);
    QVERIFY(opened.open(QIODevice::ReadOnly));
    // trimmed drops the newline that echo adds after the page.
    QCOMPARE(opened.readAll().trimmed(), QByteArray(windrel::MAKER_WEB_PAGE));
  }
};

QTEST_MAIN(MessageAndAboutTest)
#include "MessageAndAbout_test.moc"
