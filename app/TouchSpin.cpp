/*
 * Two auto-repeating arrow buttons step the integer in a buddy line edit, and an event filter
 * routes the buddy's Up and Down keys to the same Step. Step reads the buddy's text with
 * LeadingInteger and writes back WrappedStep's result within the range given by SetRange.
 */
#include "TouchSpin.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include "CNumber.h"
#include "DrawnPictures.h"
#include "TouchMetrics.h"

namespace windrel {

int WrappedStep(int value, int delta, int minimum, int maximum) {
  // The sum is taken in long long, so value + delta cannot overflow int. Over 0..100, 100 + 1
  // gives 0 and 0 - 1 gives 100, while a value already above the range steps to the minimum either
  // way.
  const long long next = static_cast<long long>(value) + delta;
  if (next > maximum) return minimum;
  if (next < minimum) return maximum;
  return static_cast<int>(next);
}

namespace {

QPushButton* MakeArrowButton(ArrowDirection direction, QWidget* parent) {
  auto* button = new QPushButton(parent);
  button->setIcon(ArrowIcon(direction, 28));
  button->setIconSize(QSize(28, 28));
  button->setFixedSize(touch_metrics::SPIN_ARROW_WIDTH, touch_metrics::BUTTON_HEIGHT - 8);
  button->setAutoRepeat(true);
  button->setAutoRepeatDelay(400);
  button->setAutoRepeatInterval(120);
  // No focus, so tapping an arrow leaves the keyboard focus in the buddy.
  button->setFocusPolicy(Qt::NoFocus);
  return button;
}

}  // namespace

TouchSpin::TouchSpin(QLineEdit* buddy, QWidget* parent) : QWidget(parent), buddy_(buddy) {
  down_ = MakeArrowButton(ArrowDirection::Down, this);
  up_ = MakeArrowButton(ArrowDirection::Up, this);
  down_->setObjectName(QStringLiteral("TensionDown"));
  down_->setAccessibleName(QStringLiteral("Less Tension"));
  up_->setObjectName(QStringLiteral("TensionUp"));
  up_->setAccessibleName(QStringLiteral("More Tension"));
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(4);
  layout->addWidget(down_);
  layout->addWidget(up_);
  connect(down_, &QPushButton::clicked, this, [this] { Step(-1); });
  connect(up_, &QPushButton::clicked, this, [this] { Step(+1); });
  buddy_->installEventFilter(this);
}

void TouchSpin::SetRange(int minimum, int maximum) {
  minimum_ = minimum;
  maximum_ = maximum;
}

void TouchSpin::Step(int delta) {
  // A disabled spin ignores both its buttons and the keys.
  if (!isEnabled()) return;
  const int value = LeadingInteger(buddy_->text().toStdString());
  buddy_->setText(QString::number(WrappedStep(value, delta, minimum_, maximum_)));
}

bool TouchSpin::eventFilter(QObject* watched, QEvent* event) {
  if (watched == buddy_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
      Step(key == Qt::Key_Up ? +1 : -1);
      // The key is consumed, so the line edit does not also act on it.
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace windrel
