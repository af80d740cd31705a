/*
 * Implements the two-half jog button. A left-button press picks -1 or 1 from the half it hit,
 * emits Pressed and one Stepped, and starts repeat_ with the longer first delay. Each timeout then
 * shortens the interval and steps again while the button is held. Release stops the timer and
 * emits Released with the held direction.
 */
#include "CJogSpinButton.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

#include "DrawnPictures.h"
#include "TouchMetrics.h"

namespace windrel {

namespace {
constexpr int REPEAT_DELAY_MS = 400;
constexpr int REPEAT_INTERVAL_MS = 120;
}  // namespace

CJogSpinButton::CJogSpinButton(int controlId, QWidget* parent)
    : QWidget(parent), controlId_(controlId) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setFocusPolicy(Qt::NoFocus);
  connect(&repeat_, &QTimer::timeout, this, [this] {
    // Steps fall at 0, 400, 520 and 640 ms, and so on.
    repeat_.setInterval(REPEAT_INTERVAL_MS);
    if (held_ != 0) emit Stepped(held_);
  });
}

QSize CJogSpinButton::sizeHint() const {
  return {touch_metrics::JOG_WIDTH, touch_metrics::BUTTON_HEIGHT};
}

int CJogSpinButton::DirectionAt(int x) const {
  // At a width of 100, x from 0 to 49 is reverse and x of 50 or more is forward.
  return x < width() / 2 ? -1 : 1;
}

void CJogSpinButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const int half = width() / 2;
  const QRect halves[] = {QRect(0, 0, half, height()), QRect(half, 0, width() - half, height())};
  const ArrowDirection arrows[] = {ArrowDirection::Left, ArrowDirection::Right};
  for (int i = 0; i < 2; ++i) {
    // The held half is painted darker.
    const bool down = held_ == (i == 0 ? -1 : 1);
    const QRectF box = QRectF(halves[i]).adjusted(1.5, 1.5, -1.5, -1.5);
    painter.setPen(QPen(QColor(90, 90, 90), 1.5));
    painter.setBrush(down ? QColor(170, 170, 170) : palette().button().color());
    painter.drawRoundedRect(box, 6, 6);
    const QColor arrow = isEnabled() ? QColor(30, 30, 30) : QColor(165, 165, 165);
    DrawArrow(painter, box.adjusted(box.width() * 0.2, 6, -box.width() * 0.2, -6), arrows[i],
              arrow);
  }
}

void CJogSpinButton::mousePressEvent(QMouseEvent* event) {
  // A second press while one is already held is ignored.
  if (event->button() != Qt::LeftButton || held_ != 0) return;
  held_ = DirectionAt(static_cast<int>(event->position().x()));
  update();
  emit Pressed(held_);
  emit Stepped(held_);
  repeat_.start(REPEAT_DELAY_MS);
}

void CJogSpinButton::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) Release();
}

void CJogSpinButton::changeEvent(QEvent* event) {
  // A button disabled while held must still let go of its jog.
  if (event->type() == QEvent::EnabledChange && !isEnabled()) Release();
  QWidget::changeEvent(event);
}

void CJogSpinButton::Release() {
  if (held_ == 0) return;
  // The direction is kept before held_ is cleared, so Released still carries it.
  const int direction = held_;
  held_ = 0;
  repeat_.stop();
  update();
  emit Released(direction);
}

}  // namespace windrel
