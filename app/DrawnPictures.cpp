/*
 * Paints the window's pictures with QPainter. DrawArrow builds one right-pointing arrow around the
 * origin and rotates it into the wanted direction. ArrowIcon renders that arrow into a normal and
 * a greyed pixmap, and ArrowPicture paints it green or grey depending on whether it is enabled.
 * LogoPicture draws a rounded red badge with bold white text and emits Clicked on a left-button
 * release inside it.
 */
#include "DrawnPictures.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include "TouchMetrics.h"
#include "TouchStyle.h"

namespace windrel {

void DrawArrow(QPainter& painter, const QRectF& box, ArrowDirection direction,
               const QColor& colour) {
  // The arrow fills 80% of the shorter side of the box, centred in it, so a 50×40 box gives a
  // 32-pixel arrow square.
  const qreal side = std::min(box.width(), box.height()) * 0.8;
  const QRectF square(box.center().x() - side / 2, box.center().y() - side / 2, side, side);
  const qreal shaft = side * 0.22;  // half the shaft's thickness
  const qreal head = side * 0.5;    // length of the head
  // Drawn pointing right, then turned into place.
  QPainterPath path;
  // Coordinates are relative to the square's centre. With side 32, the shaft runs from x −16 to 0
  // at half-thickness 7.04, and the head runs from x 0 to the tip at 16, 32 tall.
  path.moveTo(-side / 2, -shaft);
  path.lineTo(side / 2 - head, -shaft);
  path.lineTo(side / 2 - head, -side / 2);
  path.lineTo(side / 2, 0);
  path.lineTo(side / 2 - head, side / 2);
  path.lineTo(side / 2 - head, shaft);
  path.lineTo(-side / 2, shaft);
  path.closeSubpath();
  qreal angle = 0;
  // Screen y grows downward, so rotate turns clockwise and 90° points the arrow down.
  switch (direction) {
    case ArrowDirection::Right:
      angle = 0;
      break;
    case ArrowDirection::Down:
      angle = 90;
      break;
    case ArrowDirection::Left:
      angle = 180;
      break;
    case ArrowDirection::Up:
      angle = 270;
      break;
  }
  // save and restore leave the caller's transform, pen and brush as they were.
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.translate(square.center());
  painter.rotate(angle);
  painter.setPen(Qt::NoPen);
  painter.setBrush(colour);
  painter.drawPath(path);
  painter.restore();
}

QIcon ArrowIcon(ArrowDirection direction, int size) {
  QIcon icon;
  // The Disabled mode gets its own grey pixmap, so a disabled button shows this grey rather than a
  // look Qt derives from the normal pixmap.
  for (const auto& [mode, colour] : {std::pair{QIcon::Normal, QColor(30, 30, 30)},
                                     std::pair{QIcon::Disabled, QColor(160, 160, 160)}}) {
    QPixmap pixmap(size, size);
    // A transparent background, so only the arrow shows on the button.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    DrawArrow(painter, QRectF(0, 0, size, size), direction, colour);
    painter.end();
    icon.addPixmap(pixmap, mode);
  }
  return icon;
}

LogoPicture::LogoPicture(QWidget* parent) : QWidget(parent) {
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize LogoPicture::sizeHint() const {
  return {touch_metrics::LOGO_SIZE, touch_metrics::LOGO_SIZE};
}

void LogoPicture::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // Inset by 3 pixels so the 3-pixel outline, drawn centred on the edge, is not clipped by the
  // widget's border.
  const QRectF badge = QRectF(rect()).adjusted(3, 3, -3, -3);
  painter.setPen(QPen(QColor(90, 10, 10), 3));
  painter.setBrush(touch_style::LOGO_RED);
  painter.drawRoundedRect(badge, 14, 14);
  QFont font = painter.font();
  font.setBold(true);
  // The text is half the badge's height.
  font.setPixelSize(static_cast<int>(badge.height() * 0.5));
  painter.setFont(font);
  painter.setPen(Qt::white);
  painter.drawText(badge, Qt::AlignCenter, QStringLiteral("KR"));
}

void LogoPicture::mouseReleaseEvent(QMouseEvent* event) {
  // Emits only when the release lands inside the widget, so sliding the finger off before lifting
  // cancels the click.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    emit Clicked();
  }
}

ArrowPicture::ArrowPicture(ArrowDirection direction, QWidget* parent)
    : QWidget(parent), direction_(direction) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize ArrowPicture::sizeHint() const {
  return {40, 40};
}

void ArrowPicture::SetShown(bool shown) {
  // No repaint when the state is unchanged.
  if (shown == shown_) return;
  shown_ = shown;
  update();
}

void ArrowPicture::paintEvent(QPaintEvent*) {
  // A hidden arrow paints nothing but keeps its fixed size, so the layout around it does not move.
  if (!shown_) return;
  QPainter painter(this);
  const QColor colour = isEnabled() ? QColor(20, 110, 20) : QColor(150, 150, 150);
  DrawArrow(painter, QRectF(rect()), direction_, colour);
}

}  // namespace windrel
