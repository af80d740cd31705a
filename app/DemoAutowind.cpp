/*
 * When the demo variable names a coil, drives the window through its own registered controls.
 * After 1.5 s it selects that coil, emits activated as an operator's choice would, and presses Set
 * Direction. It then presses RUN COIL and Cycle Start one second apart. A coil that is not in the
 * list stops the sequence. A button that is missing or disabled is reported and not pressed, but
 * the later presses still run.
 */
#include "DemoAutowind.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QTimer>
#include <iostream>

#include "KorvaneDlg.h"
#include "OperatorControls.h"

namespace windrel {

namespace {

constexpr int kFirstPressMs = 1500;
constexpr int kBetweenPressesMs = 1000;

void Press(CWinderDlg& window, std::string_view key) {
  auto* button = qobject_cast<QAbstractButton*>(window.Controls().Find(key));
  if (button && button->isEnabled()) {
    button->click();
  } else {
    std::cerr << "windrel: demo: " << key << " is not there to press\n";
  }
}

}  // namespace

void ScheduleDemoAutowind(CWinderDlg& window) {
  const QString coil = qEnvironmentVariable(DEMO_AUTOWIND_VARIABLE);
  if (coil.isEmpty()) return;
  QTimer::singleShot(kFirstPressMs, &window, [&window, coil] {
    auto* list = qobject_cast<QComboBox*>(window.Controls().Find(controls::COIL_LIST));
    const int index = list ? list->findText(coil) : -1;
    if (index < 0) {
      std::cerr << "windrel: demo: no coil " << coil.toStdString() << " to wind\n";
      return;
    }
    list->setCurrentIndex(index);
    // setCurrentIndex does not emit activated, which fires only for a user's choice, so it is
    // emitted here to run the window's coil handlers.
    emit list->activated(index);
    Press(window, controls::SET_DIRECTION);
    QTimer::singleShot(kBetweenPressesMs, &window, [&window] {
      Press(window, controls::RUN_COIL);
      QTimer::singleShot(kBetweenPressesMs, &window,
                         [&window] { Press(window, controls::CYCLE_START); });
    });
  });
}

}  // namespace windrel
