// The tension's spin button: two arrow buttons that step the number in their buddy field by one
// over 0..maximum, wrapping around at both ends, and repeating while held. The Up and Down keys
// in the buddy step it too.
#pragma once

#include <QWidget>

class QLineEdit;
class QPushButton;

namespace windrel {

class TouchSpin : public QWidget {
  Q_OBJECT

 public:
  explicit TouchSpin(QLineEdit* buddy, QWidget* parent = nullptr);

  void SetRange(int minimum, int maximum);
  int Minimum() const { return minimum_; }
  int Maximum() const { return maximum_; }

  // Steps the buddy's number by +1 or -1 and shows the result in the buddy.
  void Step(int delta);

  QPushButton* DownButton() const { return down_; }
  QPushButton* UpButton() const { return up_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QLineEdit* buddy_;
  QPushButton* down_;
  QPushButton* up_;
  int minimum_ = 0;
  int maximum_ = 100;
};

// The number after one step from `value` within minimum..maximum, wrapping around at both ends.
int WrappedStep(int value, int delta, int minimum, int maximum);

}  // namespace windrel
