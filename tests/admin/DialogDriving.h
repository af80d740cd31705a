// Working the administrator dialogs the way a finger does, and answering modal dialogs that a
// test's own call opens.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QScrollArea>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace windrel::testing {

// Touches a field, scrolled into view first as a finger would, and lets the keyboard it opens
// (scripted) answer.
inline void Tap(QWidget* field) {
  ASSERT_NE(field, nullptr);
  for (QWidget* up = field->parentWidget(); up; up = up->parentWidget()) {
    if (auto* scroll = qobject_cast<QScrollArea*>(up)) scroll->ensureWidgetVisible(field);
  }
  QTest::mouseClick(field, Qt::LeftButton);
  QCoreApplication::processEvents();
}

// Runs `action` on the modal dialog of type T as soon as it is shown. A dialog that never
// comes, or an action that leaves it open, fails the test instead of hanging it.
template <typename T>
void WhenModal(std::function<void(T*)> action) {
  auto* timer = new QTimer;
  auto polls = std::make_shared<int>(0);
  QObject::connect(timer, &QTimer::timeout, [timer, action, polls] {
    auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
    if (!dialog) {
      if (++*polls > 1000) {
        timer->deleteLater();
        ADD_FAILURE() << "the expected dialog was not shown";
        if (QWidget* other = QApplication::activeModalWidget()) other->close();
      }
      return;
    }
    timer->stop();
    timer->deleteLater();
    // Touches reach only the active window.
    EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
    action(dialog);
    if (QApplication::activeModalWidget() == dialog) {
      ADD_FAILURE() << "the dialog stayed open";
      dialog->close();
    }
  });
  timer->start(5);
}

template <typename T>
T* Find(QWidget* dialog, const QString& name) {
  T* control = dialog->findChild<T*>(name);
  EXPECT_NE(control, nullptr) << name.toStdString();
  return control;
}

}  // namespace windrel::testing
