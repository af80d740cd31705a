// Driving a modal dialog from a test: the dialog's exec() does not return until it closes, so
// the test's steps run from a timer once the dialog is up.
#pragma once

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

namespace windrel::testing {

// When the returned flag is set: as soon as the dialog is found, or once it is also the
// active window (a test that types into it needs the focus there first).
enum class SeenWhen { Found, Active };

// Runs `action` on the modal dialog of type T once it is the active window, then closes it if
// the action left it open; a dialog that never comes is given up after a few seconds.
template <typename T>
std::shared_ptr<bool> WhenModal(std::function<void(T&)> action, SeenWhen when = SeenWhen::Found) {
  auto seen = std::make_shared<bool>(false);
  auto* timer = new QTimer;
  auto polls = std::make_shared<int>(0);
  QObject::connect(timer, &QTimer::timeout, [timer, action, polls, seen, when] {
    auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
    if (!dialog) {
      if (++*polls > 1000) timer->deleteLater();
      return;
    }
    timer->stop();
    timer->deleteLater();
    *seen = when == SeenWhen::Found || QTest::qWaitForWindowActive(dialog);
    action(*dialog);
    if (dialog->isVisible()) dialog->reject();
  });
  timer->start(5);
  return seen;
}

}  // namespace windrel::testing
