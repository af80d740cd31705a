/*
 * Provides TouchField, a read-only line edit that emits Tapped on a left-button release while
 * enabled, or on Return, Enter or Space, and hands every other key to QLineEdit. MakeDisplayField
 * builds a plain read-only field that never takes the focus.
 */
#include "TouchField.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include "TouchMetrics.h"

namespace windrel {

TouchField::TouchField(QWidget* parent) : QLineEdit(parent) {
  setReadOnly(true);
  setMinimumHeight(touch_metrics::FIELD_HEIGHT);
  setCursor(Qt::PointingHandCursor);
}

void TouchField::mouseReleaseEvent(QMouseEvent* event) {
  // The base handler runs first, so its own release handling is done before Tapped is emitted.
  QLineEdit::mouseReleaseEvent(event);
  if (event->button() == Qt::LeftButton && isEnabled()) emit Tapped();
}

void TouchField::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
      emit Tapped();
      return;
    default:
      QLineEdit::keyPressEvent(event);
  }
}

QLineEdit* MakeDisplayField(QWidget* parent) {
  auto* field = new QLineEdit(parent);
  field->setReadOnly(true);
  // Without focus, the field is skipped by Tab and cannot be activated from a keyboard.
  field->setFocusPolicy(Qt::NoFocus);
  field->setMinimumHeight(touch_metrics::FIELD_HEIGHT);
  field->setMinimumWidth(touch_metrics::FIELD_WIDTH);
  return field;
}

}  // namespace windrel
