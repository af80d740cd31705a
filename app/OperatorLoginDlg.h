// "Operator Login": a PIN typed on a touch number pad. The PIN is checked by the gate while the
// dialog stays open, so a wrong one is told at once and the operator types again.
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;

namespace windrel {

class OperatorGate;

inline constexpr const char* OPERATOR_LOGIN_TITLE = "Operator Login";

class OperatorLoginDlg : public QDialog {
  Q_OBJECT

 public:
  OperatorLoginDlg(OperatorGate& gate, QWidget* parent = nullptr);

  QLineEdit* Pin() const { return pin_; }
  QLabel* Notice() const { return notice_; }

 private:
  void OnEnter();

  OperatorGate& gate_;
  QLineEdit* pin_;
  QLabel* notice_;
};

}  // namespace windrel
