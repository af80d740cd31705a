/*
 * Edits one recipe row in a dialog with five digit fields, a numeric pad and the shared command
 * row. EditRow loads the row into `values_`, Open puts those values and the caller's captions into
 * the fields, and exec runs the dialog modally. Each pad key types into the field at ActiveField,
 * which a field's Focused signal updates when it is tapped. OnEnter checks all five texts together
 * and accepts only a fully valid set, storing the checked numbers back in `values_`. EditRow then
 * writes them into the row; Cancel or closing the dialog leaves the row unchanged.
 */
#include "CTouchCoilSetupDlg.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "OperatorQuestions.h"
#include "TouchKeys.h"
#include "TouchLineEdit.h"

namespace windrel {

namespace {

// Stable object names of the five fields, in recipe-row order; their captions can be renamed.
const char* const FIELD_NAMES[COIL_FIELD_COUNT] = {"Position", "Pitch", "SpindleRpm",
                                                   "TurnsPerLayer", "MovePosition"};

// One pad key per character, in this order; the loop below stops at the terminating NUL, which
// gives 13 keys.
const char* const KEY_PAD = "1234567890.+-";

}  // namespace

CTouchCoilSetupDlg::CTouchCoilSetupDlg(OperatorQuestions& questions, QWidget* parent)
    : QDialog(parent), questions_(questions) {
  setWindowTitle(QStringLiteral("Touch Coil Setup"));
  setObjectName(QStringLiteral("Touch Coil Setup"));

  promptLabel_ = new QLabel(this);
  promptLabel_->setObjectName(QStringLiteral("Prompt"));
  promptLabel_->setAlignment(Qt::AlignCenter);
  promptLabel_->setWordWrap(true);
  promptLabel_->setFont(TouchPromptFont(font()));

  auto* fields = new QHBoxLayout;
  fields->setSpacing(8);
  for (int i = 0; i < COIL_FIELD_COUNT; ++i) {
    auto* group = new QGroupBox(this);
    // Object names come from FIELD_NAMES, for example "PitchGroup" and "Pitch", and they do not
    // change when the captions change from call to call.
    group->setObjectName(QString::fromLatin1(FIELD_NAMES[i]) + QStringLiteral("Group"));
    group->setFont(TouchPromptFont(font()));
    auto* field = new TouchLineEdit(group);
    field->setObjectName(QString::fromLatin1(FIELD_NAMES[i]));
    field->setFont(TouchKeyFont(font()));
    field->setMinimumHeight(touch_metrics::KEY_SIZE);
    field->setMinimumWidth(3 * touch_metrics::KEY_SIZE);
    field->SetLimit(COIL_FIELD_LIMIT);
    // This limits only a physical keyboard, so the pad's '.', '+' and '-' can still be typed.
    field->SetDigitsOnly(true);
    // `i` is captured by value, so tapping a field makes that field the target of the pad.
    connect(field, &TouchLineEdit::Focused, this, [this, i] { ActiveField = i; });
    auto* inside = new QVBoxLayout(group);
    inside->addWidget(field);
    fields->addWidget(group);
    // groups_, fields_, FIELD_NAMES and values_ share the same index for each field.
    groups_[static_cast<size_t>(i)] = group;
    fields_[static_cast<size_t>(i)] = field;
  }

  auto* pad = new QHBoxLayout;
  pad->setSpacing(6);
  pad->addStretch();
  for (int i = 0; KEY_PAD[i] != '\0'; ++i) {
    QPushButton* key = MakeTouchKey(QString(QChar(KEY_PAD[i])), this);
    // The key's caption is read when it is clicked and typed as it is.
    connect(key, &QPushButton::clicked, this, [this, key] { OnKey(key->text()); });
    pad->addWidget(key);
  }
  pad->addStretch();

  const TouchCommandKeys commands = MakeTouchCommandKeys(this);
  connect(commands.clear, &QPushButton::clicked, this, &CTouchCoilSetupDlg::OnClear);
  connect(commands.backspace, &QPushButton::clicked, this, &CTouchCoilSetupDlg::OnBackspace);
  connect(commands.enter, &QPushButton::clicked, this, &CTouchCoilSetupDlg::OnEnter);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(promptLabel_);
  layout->addLayout(fields);
  layout->addSpacing(6);
  layout->addLayout(pad);
  layout->addLayout(commands.row);
}

int CTouchCoilSetupDlg::EditRow(const QString& prompt, RecipeRow& row,
                                const std::array<QString, COIL_FIELD_COUNT>& captions) {
  prompt_ = prompt;
  captions_ = captions;
  // Only `values_` is loaded here; `row` is written only after the dialog is accepted.
  values_ = RowValues(row);
  Open();
  if (exec() != QDialog::Accepted) return 0;
  // `values_` now holds the numbers as OnEnter's check parsed them, not the raw field texts.
  row = RowFromValues(values_);
  return 1;
}

void CTouchCoilSetupDlg::Open() {
  promptLabel_->setText(prompt_);
  for (size_t i = 0; i < COIL_FIELD_COUNT; ++i) {
    groups_[i]->setTitle(captions_[i]);
    groups_[i]->setAccessibleName(captions_[i]);
    fields_[i]->setAccessibleName(captions_[i]);
    fields_[i]->setText(QString::fromStdString(CoilFieldText(values_[i])));
  }
  // The first key press replaces the position value.
  fields_[0]->selectAll();
  fields_[0]->setFocus(Qt::OtherFocusReason);
  // ActiveField is set here too, because it keeps whatever value it had when the dialog last
  // closed.
  ActiveField = 0;
}

void CTouchCoilSetupDlg::OnKey(const QString& text) {
  // This relies on ActiveField being a valid index into fields_, which is what Open and the
  // Focused handlers set.
  fields_[static_cast<size_t>(ActiveField)]->PressKey(text);
}

void CTouchCoilSetupDlg::OnClear() {
  TouchLineEdit* field = fields_[static_cast<size_t>(ActiveField)];
  field->clear();
  field->setFocus(Qt::OtherFocusReason);
}

void CTouchCoilSetupDlg::OnBackspace() {
  fields_[static_cast<size_t>(ActiveField)]->PressBackspace();
}

void CTouchCoilSetupDlg::OnEnter() {
  std::array<std::string, COIL_FIELD_COUNT> texts;
  for (size_t i = 0; i < COIL_FIELD_COUNT; ++i) texts[i] = fields_[i]->text().toStdString();
  const CoilSetupCheck check = CheckCoilSetupFields(texts);
  // An empty field shows its message in the prompt and beeps, and an out-of-range value shows a
  // message through `questions_`; in both cases the dialog stays open and the fields keep their
  // text.
  switch (check.outcome) {
    case CoilSetupOutcome::EmptyField:
      promptLabel_->setText(QString::fromStdString(check.message));
      questions_.Beep();
      return;
    case CoilSetupOutcome::OutOfRange:
      questions_.ShowMessage(check.message);
      return;
    case CoilSetupOutcome::Accepted:
      values_ = RowValues(check.row);
      accept();
      return;
  }
}

}  // namespace windrel
