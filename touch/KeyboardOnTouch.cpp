/*
 * Opens the touch keyboard when a line edit is touched, through an event filter that the field
 * owns, so the filter lives exactly as long as the field. Focus gained by a touch only moves the
 * focus on to the parking widget; the keyboard opens when the left button is released over an
 * enabled field, and that release is consumed. Focus gained by Tab, Backtab or a shortcut moves on
 * and opens at once. Open defers the callback through a zero-delay timer and merges requests that
 * arrive before it fires.
 */
#include "KeyboardOnTouch.h"

#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>

namespace windrel {

namespace {

class TouchFilter : public QObject {
 public:
  TouchFilter(QLineEdit* field, QWidget* parking, std::function<void()> on_touch)
      : QObject(field), parking_(parking), onTouch_(std::move(on_touch)) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::FocusIn:
        switch (static_cast<QFocusEvent*>(event)->reason()) {
          case Qt::MouseFocusReason:
            // The touch itself opens the keyboard when the finger lifts.
            Park();
            break;
          case Qt::TabFocusReason:
          case Qt::BacktabFocusReason:
          case Qt::ShortcutFocusReason:
            Park();
            Open();
            break;
          default:
            // The window coming back to front returns the focus without a touch.
            break;
        }
        break;
      case QEvent::MouseButtonRelease:
        // A disabled field's events still pass its filters.
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
            static_cast<QWidget*>(watched)->isEnabled()) {
          Park();
          Open();
          // Consuming the release keeps QLineEdit from handling it after the focus has already
          // moved away.
          return true;
        }
        break;
      default:
        break;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  void Park() {
    // `parking_` is a QPointer, so if the parking widget has been destroyed it reads as null and
    // nothing is focused.
    if (parking_) parking_->setFocus(Qt::OtherFocusReason);
  }

  void Open() {
    // A Tab focus followed by a release before the timer fires still runs `on_touch` only once.
    if (pending_) return;
    pending_ = true;
    // With the filter as context, the timer callback is dropped if the filter is destroyed before
    // it fires.
    QTimer::singleShot(0, this, [this] {
      pending_ = false;
      onTouch_();
    });
  }

  QPointer<QWidget> parking_;
  std::function<void()> onTouch_;
  bool pending_ = false;
};

}  // namespace

void OpenKeyboardOnTouch(QLineEdit* field, QWidget* parking, std::function<void()> on_touch) {
  field->installEventFilter(new TouchFilter(field, parking, std::move(on_touch)));
}

}  // namespace windrel
