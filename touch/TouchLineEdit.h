// The text field of the on-screen keyboards. On-screen keys and a physical keyboard change it by
// the same rules (KeyboardRules.h), so its limit holds for both while a longer text given at
// opening is still shown whole, which QLineEdit's own maximum length would cut.
#pragma once

#include <QLineEdit>

namespace windrel {

class TouchLineEdit : public QLineEdit {
  Q_OBJECT

 public:
  explicit TouchLineEdit(QWidget* parent = nullptr);

  void SetLimit(int limit) { limit_ = limit; }
  int Limit() const { return limit_; }
  // When set, a physical keyboard types digits only; the on-screen keys are not restricted.
  void SetDigitsOnly(bool digitsOnly) { digitsOnly_ = digitsOnly; }

  // What an on-screen key does: replace the selection with `text` within the limit.
  void PressKey(const QString& text);
  // What the on-screen Backspace does.
  void PressBackspace();

 signals:
  // The field received the input focus (the operator tapped it).
  void Focused();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void TypeText(const QString& text);

  int limit_ = 32767;
  bool digitsOnly_ = false;
};

}  // namespace windrel
