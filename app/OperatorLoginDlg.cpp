/*
 * Builds a PIN field, a notice line, a phone-style digit pad and a command row of clear, backspace
 * and enter. Digit keys insert into the field, enter hands the PIN to the gate, and the gate's
 * Changed signal closes the dialog once someone is logged in, whether by PIN or by badge.
 */
#include "OperatorLoginDlg.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "OperatorGate.h"
#include "OperatorStore.h"
#include "TouchKeys.h"

namespace windrel {

OperatorLoginDlg::OperatorLoginDlg(OperatorGate& gate, QWidget* parent)
    : QDialog(parent), gate_(gate) {
  setWindowTitle(QString::fromUtf8(OPERATOR_LOGIN_TITLE));
  setObjectName(QStringLiteral("OperatorLogin"));
  // The accessible name repeats the title, so the dialog is found by the same words it shows.
  setAccessibleName(windowTitle());

  auto* prompt = new QLabel(QStringLiteral("Enter your PIN or scan your badge."), this);
  prompt->setFont(TouchPromptFont(prompt->font()));

  pin_ = new QLineEdit(this);
  pin_->setObjectName(QStringLiteral("PIN"));
  pin_->setAccessibleName(QStringLiteral("PIN"));
  pin_->setEchoMode(QLineEdit::Password);
  pin_->setMaxLength(static_cast<int>(operators::PIN_MAX_DIGITS));
  pin_->setFont(TouchKeyFont(pin_->font()));
  pin_->setMinimumHeight(touch_metrics::KEY_SIZE);

  notice_ = new QLabel(this);
  notice_->setObjectName(QStringLiteral("LoginNotice"));
  notice_->setAccessibleName(QStringLiteral("Login notice"));
  // Plain text, so a login result's text is shown as written and never read as markup.
  notice_->setTextFormat(Qt::PlainText);
  notice_->setWordWrap(true);
  notice_->setFont(TouchPromptFont(notice_->font()));

  auto* pad = new QGridLayout;
  pad->setSpacing(6);
  const QString digits = QStringLiteral("1234567890");
  for (int i = 0; i < digits.size(); ++i) {
    QPushButton* key = MakeTouchKey(digits.mid(i, 1), this);
    // 1..9 in three rows, 0 below the middle column, as on a phone.
    const int row = i < 9 ? i / 3 : 3;
    const int column = i < 9 ? i % 3 : 1;
    pad->addWidget(key, row, column);
    // Inserts the key's own text at the cursor, the same text that labels the key.
    connect(key, &QPushButton::clicked, this, [this, key] { pin_->insert(key->text()); });
  }

  const TouchCommandKeys commands = MakeTouchCommandKeys(this);
  connect(commands.clear, &QPushButton::clicked, pin_, &QLineEdit::clear);
  connect(commands.backspace, &QPushButton::clicked, pin_, &QLineEdit::backspace);
  connect(commands.enter, &QPushButton::clicked, this, &OperatorLoginDlg::OnEnter);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(prompt);
  layout->addWidget(pin_);
  layout->addWidget(notice_);
  layout->addLayout(pad);
  layout->addLayout(commands.row);

  // A badge scanned while the dialog is open logs in as well; the dialog then has done its work.
  connect(&gate_, &OperatorGate::Changed, this, [this] {
    // What a badge typed into the field is no PIN.
    pin_->clear();
    // Changed comes after every login attempt, failed ones included, so the field is always
    // cleared but the dialog closes only when a session is current.
    if (gate_.Session().Current()) accept();
  });
}

void OperatorLoginDlg::OnEnter() {
  const std::string pin = pin_->text().toStdString();
  // Cleared before the check, so a wrong PIN is never left for the next try; on success the
  // Changed handler accepts the dialog and the notice is not touched.
  pin_->clear();
  const operators::LoginResult result = gate_.LoginWithPin(pin);
  if (result.outcome != operators::LoginOutcome::LoggedIn) {
    notice_->setText(QString::fromStdString(result.text));
  }
}

}  // namespace windrel
