// A field that shows a value and is never typed into: a tap (or Enter or Space from a physical
// keyboard) asks for the entry instead, through the touch keyboard.
#pragma once

#include <QLineEdit>

namespace windrel {

class TouchField : public QLineEdit {
  Q_OBJECT

 public:
  explicit TouchField(QWidget* parent = nullptr);

 signals:
  void Tapped();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
};

// A read-only field that only shows a value.
QLineEdit* MakeDisplayField(QWidget* parent = nullptr);

}  // namespace windrel
