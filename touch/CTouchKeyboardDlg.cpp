/*
 * Implements the on-screen keyboard dialog: a prompt, one TouchLineEdit, a grid of character keys
 * and the shared command row. GetKeyboardText stores the prompt, initial text and mode, then Open
 * enables the character keys the mode allows through KeyEnabled and applies the public MaxLength
 * and Masked settings. The dialog then runs modally. Enter copies the field's text as it stands
 * and accepts; Cancel rejects, which returns an empty text.
 */
#include "CTouchKeyboardDlg.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "KeyboardRules.h"
#include "OperatorQuestions.h"
#include "TouchKeys.h"
#include "TouchLineEdit.h"

namespace windrel {

namespace {

// The character keys, row by row, as the operator sees them.
const char* const KEY_ROWS[] = {"1234567890", "ABCDEFGHIJ", "KLMNOPQRST", "UVWXYZ+-_."};

// What a character key types: letters type lower case.
QString KeyText(const QPushButton& key) {
  // Digits and symbols type as shown, while "A" types "a"; Open uses the same text to decide
  // whether a key is enabled, so the rule sees the character the key would type.
  return key.text().toLower();
}

}  // namespace

CTouchKeyboardDlg::CTouchKeyboardDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Touch Keyboard"));
  setObjectName(QStringLiteral("Touch Keyboard"));

  promptLabel_ = new QLabel(this);
  promptLabel_->setObjectName(QStringLiteral("Prompt"));
  promptLabel_->setAlignment(Qt::AlignCenter);
  promptLabel_->setWordWrap(true);
  promptLabel_->setFont(TouchPromptFont(font()));

  edit_ = new TouchLineEdit(this);
  edit_->setObjectName(QStringLiteral("Text"));
  edit_->setFont(TouchKeyFont(font()));
  edit_->setMinimumHeight(touch_metrics::KEY_SIZE);

  auto* keys = new QGridLayout;
  keys->setSpacing(6);
  int row = 0;
  // Each string in KEY_ROWS is one grid row and each of its characters one column.
  for (const char* captions : KEY_ROWS) {
    for (int column = 0; captions[column] != '\0'; ++column) {
      QPushButton* key = MakeTouchKey(QString(QChar(captions[column])), this);
      connect(key, &QPushButton::clicked, this, [this, key] { OnCharacterKey(key); });
      keys->addWidget(key, row, column);
      // Only character keys are kept, so Open can enable or disable them by mode; the command keys
      // are always usable.
      characterKeys_.push_back(key);
    }
    ++row;
  }

  const TouchCommandKeys commands = MakeTouchCommandKeys(this);
  connect(commands.clear, &QPushButton::clicked, this, &CTouchKeyboardDlg::OnClear);
  connect(commands.backspace, &QPushButton::clicked, this, &CTouchKeyboardDlg::OnBackspace);
  connect(commands.enter, &QPushButton::clicked, this, &CTouchKeyboardDlg::OnEnter);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(promptLabel_);
  layout->addWidget(edit_);
  layout->addLayout(keys);
  layout->addSpacing(6);
  layout->addLayout(commands.row);
}

QString CTouchKeyboardDlg::GetKeyboardText(const QString& prompt, const QString& initial,
                                           int mode) {
  prompt_ = prompt;
  text_ = initial;
  mode_ = mode;
  Open();
  if (exec() != QDialog::Accepted) return QString();
  return text_;
}

void CTouchKeyboardDlg::Open() {
  for (QPushButton* key : characterKeys_) {
    // Each caption is one character, so at(0) is the key's whole typed text.
    key->setEnabled(KeyEnabled(KeyText(*key).at(0).unicode(), mode_));
  }
  // The limit is worked out from the mode and MaxLength on every open, so MaxLength set after this
  // point has no effect until the next call.
  edit_->SetLimit(KeyboardLimit(mode_, MaxLength));
  edit_->setEchoMode(Masked ? QLineEdit::Password : QLineEdit::Normal);
  promptLabel_->setText(prompt_);
  edit_->setAccessibleName(prompt_);
  edit_->setText(text_);
  // The first key replaces the initial text and a first Backspace deletes it.
  edit_->selectAll();
  edit_->setFocus(Qt::OtherFocusReason);
}

void CTouchKeyboardDlg::OnCharacterKey(QPushButton* key) {
  edit_->PressKey(KeyText(*key));
}

void CTouchKeyboardDlg::OnClear() {
  edit_->clear();
  edit_->setFocus(Qt::OtherFocusReason);
}

void CTouchKeyboardDlg::OnBackspace() {
  edit_->PressBackspace();
}

void CTouchKeyboardDlg::OnEnter() {
  // The text is taken without any check.
  text_ = edit_->text();
  accept();
}

}  // namespace windrel
