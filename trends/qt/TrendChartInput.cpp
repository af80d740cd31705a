// The operator moving the chart: mouse, wheel, keys and touch, each ending in the span
// functions of TrendSpan.h.
#include "TrendChart.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTouchEvent>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "TrendLayout.h"

#include "TrendChartState.h"

namespace windrel::trends {

using namespace chart;
using std::chrono::milliseconds;

namespace {

// The left button of a mouse. A press a touch screen's driver also reports as a mouse's is
// handled once, as the touch it is.
bool LeftMouse(const QMouseEvent* event, Qt::MouseButtons buttons) {
  const QPointingDevice* device = event->pointingDevice();
  // Touch screen presses are handled by the touch code alone.
  if (device && device->type() == QInputDevice::DeviceType::TouchScreen) return false;
  return buttons & Qt::LeftButton;
}

}  // namespace

// Starts a possible tap; the shown span is kept as the base for any pan.
void TrendChart::BeginPress(QPointF at) {
  State& s = *state_;
  s.gesture = State::Gesture::Pressed;
  s.pressedAt = at;
  s.startSpan = s.span;
}

void TrendChart::MovePress(QPointF at) {
  State& s = *state_;
  if (s.gesture == State::Gesture::Pressed) {
    const QPointF moved = at - s.pressedAt;
    // Moves shorter than the platform's drag distance, counted as |dx| + |dy|, leave the press a
    // tap.
    if (moved.manhattanLength() < QApplication::startDragDistance()) return;
    s.gesture = State::Gesture::Panning;
  }
  if (s.gesture != State::Gesture::Panning) return;
  // Dragged right, the trace follows the finger: the span moves to earlier times.
  const double columns = std::max(PlotColumns(), 1);
  const auto by =
      milliseconds(std::llround(-(at.x() - s.pressedAt.x()) * Ms(s.startSpan.Length()) / columns));
  // Each pan starts from the start span, so rounding does not accumulate over many moves.
  ShowSpan(Pan(s.startSpan, by, s.limits));
  RequestPaced();
}

// A tap marks at the release x, a moved gesture asks at once for its end span, and None does
// nothing.
void TrendChart::EndPress(QPointF at) {
  State& s = *state_;
  const State::Gesture ended = s.gesture;
  s.gesture = State::Gesture::None;
  if (ended == State::Gesture::Pressed) {
    Mark(at.x());
  } else if (ended != State::Gesture::None) {
    RequestNow();
  }
}

void TrendChart::mousePressEvent(QMouseEvent* event) {
  // Other buttons and touch-synthesised presses go to QWidget.
  if (!LeftMouse(event, event->button())) return QWidget::mousePressEvent(event);
  BeginPress(event->position());
  event->accept();
}

void TrendChart::mouseMoveEvent(QMouseEvent* event) {
  // buttons() is checked here, since a move's button() is NoButton.
  if (!LeftMouse(event, event->buttons())) return QWidget::mouseMoveEvent(event);
  MovePress(event->position());
  event->accept();
}

void TrendChart::mouseReleaseEvent(QMouseEvent* event) {
  if (!LeftMouse(event, event->button())) return QWidget::mouseReleaseEvent(event);
  EndPress(event->position());
  event->accept();
}

void TrendChart::wheelEvent(QWheelEvent* event) {
  const int notches = event->angleDelta().y();
  // A wheel turn with no y delta passes on.
  if (notches == 0) return QWidget::wheelEvent(event);
  // Example: 120 gives 1.25 and −240 gives 0.64, centred on the pointer's time.
  const double factor = std::pow(WHEEL_ZOOM, static_cast<double>(notches) / WHEEL_NOTCH);
  ShowSpan(Zoom(state_->span, factor, TimeAt(event->position().x()), state_->limits));
  RequestPaced();
  event->accept();
}

void TrendChart::keyPressEvent(QKeyEvent* event) {
  const TrendSpan& span = state_->span;
  switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right: {
      // A tenth of the span, cut to whole milliseconds; Left pans backwards.
      const auto tenth = std::chrono::duration_cast<milliseconds>(span.Length() / KEY_PAN_SHARE);
      ShowSpan(Pan(span, event->key() == Qt::Key_Left ? -tenth : tenth, state_->limits));
      break;
    }
    case Qt::Key_Plus:
    // Equal goes with Plus, as on many layouts it is the unshifted key.
    case Qt::Key_Equal:
    case Qt::Key_Minus: {
      const double factor = event->key() == Qt::Key_Minus ? 1.0 / KEY_ZOOM : KEY_ZOOM;
      ShowSpan(Zoom(span, factor, span.from + span.Length() / 2, state_->limits));
      break;
    }
    default:
      return QWidget::keyPressEvent(event);
  }
  // Paced, since key repeat moves the span many times a second.
  RequestPaced();
  event->accept();
}

bool TrendChart::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
      Touched(static_cast<QTouchEvent*>(event));
      // Accepting TouchBegin is needed to receive the rest of that touch.
      return true;
    case QEvent::TouchCancel:
      // A cancel never marks; a pan or pinch still asks for its final span.
      if (state_->gesture != State::Gesture::None) {
        const bool moved = state_->gesture != State::Gesture::Pressed;
        state_->gesture = State::Gesture::None;
        if (moved) RequestNow();
      }
      return true;
    default:
      return QWidget::event(event);
  }
}

void TrendChart::Touched(QTouchEvent* event) {
  State& s = *state_;
  std::vector<QPointF> down;
  for (const QEventPoint& point : event->points()) {
    if (point.state() != QEventPoint::Released) down.push_back(point.position());
  }
  event->accept();
  // Every finger up ends the press, at the first point's position or, with no points, where it
  // began.
  if (event->type() == QEvent::TouchEnd || down.empty()) {
    const QPointF last =
        event->points().isEmpty() ? s.pressedAt : event->points().front().position();
    EndPress(last);
    return;
  }
  if (down.size() >= 2) {
    const QPointF middle = (down[0] + down[1]) / 2.0;
    const double distance = std::max(QLineF(down[0], down[1]).length(), 1.0);
    // The first two-finger event only records the start, so nothing jumps.
    if (s.gesture != State::Gesture::Pinching) {
      s.gesture = State::Gesture::Pinching;
      s.startSpan = s.span;
      s.startDistance = distance;
      s.pinchAnchor = TimeAt(middle.x());
      return;
    }
    // The time that was under the fingers' middle stays under it as they spread and move.
    const TrendSpan zoomed = Zoom(s.startSpan, distance / s.startDistance, s.pinchAnchor, s.limits);
    const QRect plot = Layout().plot;
    const double share = (middle.x() - plot.left()) / std::max(plot.width(), 1);
    // The span's start is placed so that the anchor sits at the middle's share of the zoomed span,
    // then Pan keeps it within the limits.
    const auto wantedFrom =
        s.pinchAnchor - std::chrono::round<milliseconds>(
                            std::chrono::duration<double, std::milli>(share * Ms(zoomed.Length())));
    ShowSpan(
        Pan(zoomed, std::chrono::duration_cast<milliseconds>(wantedFrom - zoomed.from), s.limits));
    RequestPaced();
    return;
  }
  if (s.gesture == State::Gesture::Pinching) {
    // One finger lifted: the other pans on from where it is, without a jump.
    s.gesture = State::Gesture::Panning;
    s.pressedAt = down[0];
    s.startSpan = s.span;
    return;
  }
  // A new touch, or one after a cancel, starts a new press.
  if (event->type() == QEvent::TouchBegin || s.gesture == State::Gesture::None) {
    BeginPress(down[0]);
    return;
  }
  MovePress(down[0]);
}

}  // namespace windrel::trends
