// Operators' logins on the window: the "Log In" button and its PIN pad, the status line's
// operator, and the role table's gate on each control an operator touches.
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "CJogSpinButton.h"
#include "CoilCountPanel.h"
#include "CoilSelectionPanel.h"
#include "CoilSetupPanel.h"
#include "CyclePanel.h"
#include "JogPanel.h"
#include "KorvaneDlg.h"
#include "OperatorLoginDlg.h"
#include "RecipeGridView.h"
#include "TouchField.h"
#include "TouchMetrics.h"
#include "TouchSpin.h"

namespace windrel {

void CWinderDlg::SetUpOperators() {
  using operators::Action;
  operatorStatus_ = new QLabel(this);
  operatorStatus_->setObjectName(QStringLiteral("OperatorStatus"));
  operatorStatus_->setTextFormat(Qt::PlainText);
  operatorStatus_->setFont(linkStatus_->font());
  logIn_ = new QPushButton(this);
  logIn_->setObjectName(QStringLiteral("LogIn"));
  logIn_->setMinimumHeight(touch_metrics::BUTTON_HEIGHT);
  logIn_->setAutoDefault(false);
  statusLine_->addWidget(operatorStatus_, 2);
  statusLine_->addWidget(logIn_, 0);
  connect(logIn_, &QPushButton::clicked, this, &CWinderDlg::OnLogIn);
  connect(&operatorGate_, &OperatorGate::Changed, this, &CWinderDlg::ShowOperator);

  // A press on any of these is refused before the control sees it, so that a combo box does
  // not open and a field does not change for someone who may not change it.
  const std::pair<QWidget*, Action> guarded[] = {
      {counts_->Reset, Action::ResetCounter},
      {cycle_->AutoMode, Action::AutoManual},
      {cycle_->RunCoil, Action::RunCoil},
      {cycle_->CycleStart, Action::CycleStart},
      {cycle_->CycleResume, Action::CycleResume},
      {cycle_->Home, Action::Home},
      {jog_->TraverseJog, Action::Jog},
      {jog_->SpindleJog, Action::Jog},
      {coilSelection_->CoilList, Action::ChooseCoil},
      {coilSelection_->SaveCoil, Action::SaveCoil},
      {coilSelection_->DeleteCoil, Action::DeleteCoil},
      {coilSetup_->AddRow, Action::EditRecipe},
      {coilSetup_->DeleteRow, Action::EditRecipe},
      {coilSetup_->Grid, Action::EditRecipe},
      {coilSetup_->NumberOfLayers, Action::EditSetup},
      {coilSetup_->HomePosition, Action::EditSetup},
      {coilSetup_->CoilNumber, Action::EditSetup},
      {coilSetup_->Tension, Action::EditSetup},
      {coilSetup_->TensionSpin, Action::EditSetup},
      {coilSetup_->SetDirection, Action::EditSetup},
      {coilSetup_->TopComing, Action::EditSetup},
      {coilSetup_->TopGoing, Action::EditSetup},
  };
  for (const auto& [widget, action] : guarded) operatorGate_.Guard(widget, action);
  operatorGate_.TurnOn(std::chrono::minutes(SystemAdminSetup.OperatorIdleMinutes));
  ShowOperator();
}

void CWinderDlg::ShowOperator() {
  if (!operatorStatus_) return;
  const QString status = QString::fromStdString(operatorGate_.Session().StatusText());
  operatorStatus_->setText(status);
  operatorStatus_->setAccessibleName(status);
  const QString caption =
      operatorGate_.Session().Current() ? QStringLiteral("Log Out") : QStringLiteral("Log In");
  logIn_->setText(caption);
  logIn_->setAccessibleName(caption);
}

void CWinderDlg::OnLogIn() {
  if (operatorGate_.Session().Current()) {
    operatorGate_.Logout();
    return;
  }
  OperatorLoginDlg dialog(operatorGate_, this);
  dialog.exec();
}

}  // namespace windrel
