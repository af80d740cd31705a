// Drives a modal dialog from a test: the script runs on the dialog once it is the active modal
// window, as an operator would act on it. A dialog the script leaves open is closed afterwards,
// with a test failure, so a faulty dialog never hangs the test run.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <functional>

template <typename Dialog>
void WhenShown(std::function<void(Dialog&)> script, bool leavesOpen = false) {
  QTimer::singleShot(0, [script, leavesOpen] {
    auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) {
      QFAIL("the dialog did not open modally");
      return;
    }
    // The operator works a dialog that has come to the front.
    if (!QTest::qWaitForWindowActive(dialog)) qWarning("the dialog did not become active");
    script(*dialog);
    if (dialog->isVisible() && !leavesOpen) {
      dialog->reject();
      QFAIL("the dialog is still open after the script");
    }
  });
}

// Presses the on-screen key or button captioned `caption`, as a touch does.
inline void Press(QWidget& dialog, const QString& caption) {
  auto* key = dialog.findChild<QPushButton*>(caption);
  QVERIFY2(key != nullptr, qPrintable("no button " + caption));
  QTest::mouseClick(key, Qt::LeftButton);
}

inline void PressAll(QWidget& dialog, const QString& captions) {
  for (const QChar c : captions) Press(dialog, QString(c));
}
