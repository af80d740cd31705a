// The pictures of the operator window, drawn in code so that they scale with the screen and
// need no image files: the maker's logo, the traverse direction arrows and arrow icons.
#pragma once

#include <QIcon>
#include <QWidget>

class QPainter;

namespace windrel {

enum class ArrowDirection { Left, Right, Up, Down };

// A filled arrow pointing `direction`, centred in `box`.
void DrawArrow(QPainter& painter, const QRectF& box, ArrowDirection direction,
               const QColor& colour);
QIcon ArrowIcon(ArrowDirection direction, int size);

// "KR" on a red badge. Clicking it is how an administrator asks for the settings.
class LogoPicture : public QWidget {
  Q_OBJECT

 public:
  explicit LogoPicture(QWidget* parent = nullptr);
  QSize sizeHint() const override;

 signals:
  void Clicked();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
};

// One of the two arrows beside the traverse slider. Blinking shows and hides the arrow without
// giving up its place, so nothing around it moves.
class ArrowPicture : public QWidget {
  Q_OBJECT

 public:
  ArrowPicture(ArrowDirection direction, QWidget* parent = nullptr);
  QSize sizeHint() const override;

  void SetShown(bool shown);
  bool IsShown() const { return shown_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  ArrowDirection direction_;
  bool shown_ = true;
};

}  // namespace windrel
