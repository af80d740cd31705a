// A press-and-hold jog button with a reverse (left) and a forward (right) half. It reports the
// press with the half that was touched, the release, and, like a spin button, a step at once
// and then repeated steps while it is held (which move the jog counter).
#pragma once

#include <QTimer>
#include <QWidget>

namespace windrel {

class CJogSpinButton : public QWidget {
  Q_OBJECT

 public:
  CJogSpinButton(int controlId, QWidget* parent = nullptr);

  int ControlId() const { return controlId_; }
  // -1 reverse, 1 forward while held; 0 when idle.
  int HeldDirection() const { return held_; }
  QSize sizeHint() const override;

  // The half a press at `x` (pixels from the left edge) selects: -1 reverse, 1 forward.
  int DirectionAt(int x) const;

 signals:
  void Pressed(int direction);
  void Released(int direction);
  void Stepped(int direction);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void Release();

  int controlId_;
  int held_ = 0;
  QTimer repeat_;
};

}  // namespace windrel
