/*
 * The dialog edits the plant-link settings: five text fields, a password field and a recipes
 * checkbox, laid out in a grid whose rows follow TEXT_FIELDS, with the password row placed right
 * after the user name's. Touching a field asks the touch keyboard through OnTextTouched or
 * OnPasswordTouched. A typed password is kept only in typedPassword_, and clearPassword_ records a
 * request to delete the stored one. The information line at the top shows either SAVE_NOTICE or
 * the text from plant::PlainPasswordWarning, and it is refreshed whenever the broker text or the
 * password state changes. OnSave passes Fields() and the password file beside the store to
 * SavePlantLinkFields, and the dialog closes only when the whole save succeeds.
 */
#include "PlantLinkDlg.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "AdminDialogParts.h"
#include "KeyboardOnTouch.h"
#include "OperatorQuestions.h"
#include "PlantPassword.h"
#include "PlantSettingCheck.h"
#include "RegistryStore.h"
#include "SystemSetup.h"
#include "TouchMetrics.h"

namespace windrel {

namespace {

// This is the minimum width add_row gives every text field; the interval field is narrowed again
// after the loop.
inline constexpr int TEXT_FIELD_WIDTH = 420;
inline constexpr int TEXT_MODE = KB_DIGITS | KB_LETTERS | KB_SYMBOLS | KB_LIMIT;

// Each entry holds one text field's grid label, plus the prompt, mode and length limit that
// OnTextTouched hands to the keyboard.
struct TextFieldPlan {
  const char* label;
  const char* prompt;
  int mode;
  int maxLength;
  // What an empty field means, shown in it; and the button that empties it (none for the
  // interval, which is never empty).
  const char* whenEmpty;
  const char* emptyButton;
};

// In the order of CPlantLinkDlg::TextField. The touch keyboard cannot confirm an empty text, so
// each text that may be empty has a button of its own saying what empty means.
const std::array<TextFieldPlan, 5> TEXT_FIELDS = {{
    {"Broker URL", "Enter the plant broker's address: mqtt://host[:port] or mqtts://host[:port].",
     TEXT_MODE, PLANT_BROKER_SIZE - 1, "off", "Link Off"},
    {"Station ID", "Enter the station's name in the plant's topics (no /, + or #).", TEXT_MODE,
     PLANT_STATION_ID_SIZE - 1, "the host name", "Use Host Name"},
    {"User Name", "Enter the user name at the broker.", TEXT_MODE, PLANT_USER_SIZE - 1, "no login",
     "No Login"},
    {"CA File", "Enter the whole path of the PEM file of the broker's CAs.", TEXT_MODE,
     PLANT_CA_FILE_SIZE - 1, "the system's CAs", "System CAs"},
    {"Live Values Every (ms)", "Enter the milliseconds between the live values sent to the plant.",
     KB_DIGITS, 0, "", nullptr},
}};

// This notice fills the information line whenever PlainPasswordWarning returns an empty text.
inline constexpr const char* SAVE_NOTICE =
    "Save stores the settings and restarts the plant link with them.";

}  // namespace

CPlantLinkDlg::CPlantLinkDlg(SystemSetup& setup, OperatorQuestions& questions,
                             journal::JournalSink& journal, std::function<void()> onSaved,
                             QWidget* parent)
    : QDialog(parent),
      setup_(setup),
      questions_(questions),
      journal_(journal),
      onSaved_(std::move(onSaved)) {
  // The same caption serves as the window title, the object name and the accessible name.
  setWindowTitle(PLANT_LINK_CAPTION);
  setObjectName(PLANT_LINK_CAPTION);
  setAccessibleName(PLANT_LINK_CAPTION);
  UseTouchFont(this);

  // The line is read-only and serves only for messages. The constructor and each keyboard question
  // leave the focus on it.
  information_ = new QLineEdit(this);
  NameControl(information_, "Information");
  information_->setReadOnly(true);
  information_->setMinimumHeight(touch_metrics::ADMIN_ROW_HEIGHT);

  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(touch_metrics::ADMIN_SPACING);
  grid->setVerticalSpacing(touch_metrics::ADMIN_SPACING);
  // add_row puts the label, the field and an optional button in columns 0, 1 and 2 of `row`. It
  // returns the button, or nullptr when no button caption is given.
  const auto add_row = [this, grid](int row, const char* caption, QLineEdit* field,
                                    const char* button_caption) -> QPushButton* {
    auto* label = new QLabel(QString::fromUtf8(caption), this);
    NameControl(field, label->text());
    field->setMinimumHeight(touch_metrics::ADMIN_ROW_HEIGHT);
    field->setMinimumWidth(TEXT_FIELD_WIDTH);
    label->setBuddy(field);
    grid->addWidget(label, row, 0);
    grid->addWidget(field, row, 1);
    if (!button_caption) return nullptr;
    QPushButton* button = MakeTouchButton(button_caption, this);
    grid->addWidget(button, row, 2);
    return button;
  };

  const PlantLinkFields fields = PlantFieldsFromSetup(setup_);
  // These pointers refer into `fields`, which lives until the constructor returns, so they remain
  // valid for the whole loop.
  const std::array<const std::string*, TEXT_FIELD_COUNT> initial = {
      &fields.Broker, &fields.StationId, &fields.User, &fields.CaFile, &fields.LiveInterval};
  // The grid row is counted apart from i because the password adds a row of its own. For example,
  // the fields take rows 0 to 2, the password row 3, the rest rows 4 and 5, and the loop ends with
  // row at 6, where the checkbox goes.
  int row = 0;
  for (std::size_t i = 0; i < TEXT_FIELD_COUNT; ++i, ++row) {
    const TextFieldPlan& plan = TEXT_FIELDS[i];
    texts_[i] = new QLineEdit(this);
    texts_[i]->setText(QString::fromStdString(*initial[i]));
    texts_[i]->setPlaceholderText(QString::fromUtf8(plan.whenEmpty));
    // Emptying a field refreshes the warning because the emptied field may be the broker, which
    // decides it.
    if (QPushButton* empty = add_row(row, plan.label, texts_[i], plan.emptyButton)) {
      connect(empty, &QPushButton::clicked, this, [this, i] {
        texts_[i]->clear();
        ShowPlainPasswordWarning();
      });
    }
    OpenKeyboardOnTouch(texts_[i], information_, [this, i] { OnTextTouched(i); });
    // The password's row follows the user's, as a login reads.
    if (i == USER) {
      ++row;
      password_ = new QLineEdit(this);
      password_->setEchoMode(QLineEdit::Password);
      QPushButton* clear = add_row(row, "Password", password_, "Clear Password");
      connect(clear, &QPushButton::clicked, this, [this] { OnClearPassword(); });
      OpenKeyboardOnTouch(password_, information_, [this] { OnPasswordTouched(); });
    }
  }
  // Setting both the minimum and maximum fixes the interval field at the number width, overriding
  // the TEXT_FIELD_WIDTH minimum that add_row set.
  texts_[LIVE_INTERVAL]->setMaximumWidth(touch_metrics::ADMIN_NUMBER_WIDTH);
  texts_[LIVE_INTERVAL]->setMinimumWidth(touch_metrics::ADMIN_NUMBER_WIDTH);

  recipesIn_ = new QCheckBox("Take In Recipes From The Plant", this);
  NameControl(recipesIn_, recipesIn_->text());
  recipesIn_->setMinimumHeight(touch_metrics::ADMIN_ROW_HEIGHT);
  recipesIn_->setChecked(fields.RecipesIn);
  // The checkbox spans the field and button columns.
  grid->addWidget(recipesIn_, row, 1, 1, 2);

  QPushButton* cancel = MakeTouchButton("Cancel", this);
  QPushButton* save = MakeTouchButton("Save", this);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(save, &QPushButton::clicked, this, [this] { OnSave(); });
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(cancel);
  buttons->addWidget(save);

  auto* page = new QVBoxLayout(this);
  page->setSpacing(touch_metrics::ADMIN_SPACING);
  page->addWidget(information_);
  page->addLayout(grid);
  page->addSpacing(touch_metrics::ADMIN_SPACING);
  page->addLayout(buttons);

  // This sets the password placeholder and, through ShowPlainPasswordWarning, the first text of
  // the information line.
  ShowPasswordState();
  information_->setFocus(Qt::OtherFocusReason);
}

void CPlantLinkDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // As in System Admin: the information line is a message, not a selection.
  QTimer::singleShot(0, information_, &QLineEdit::deselect);
}

PlantLinkFields CPlantLinkDlg::Fields() const {
  PlantLinkFields fields;
  fields.Broker = texts_[BROKER]->text().toStdString();
  fields.StationId = texts_[STATION_ID]->text().toStdString();
  fields.User = texts_[USER]->text().toStdString();
  fields.CaFile = texts_[CA_FILE]->text().toStdString();
  fields.LiveInterval = texts_[LIVE_INTERVAL]->text().toStdString();
  fields.RecipesIn = recipesIn_->isChecked();
  // The password comes from typedPassword_, not from password_'s text, and it stays empty unless a
  // word was typed in this dialog.
  fields.Password = typedPassword_;
  fields.ClearPassword = clearPassword_;
  return fields;
}

void CPlantLinkDlg::ShowPasswordState() {
  // The field never holds the stored password: it is not read to be shown.
  PlantPasswordState state = PlantPasswordState::NotSet;
  const bool known = PlantPassword::BesideStore(setup_.Store().Path()).State(state).IsOk();
  // The pending clear takes precedence over a failed read. For example, with clearPassword_ set,
  // an unreadable password file still shows "to be cleared on Save".
  const char* text = clearPassword_                     ? "to be cleared on Save"
                     : !known                           ? "cannot be read"
                     : state == PlantPasswordState::Set ? "stored; kept unless a new one is typed"
                                                        : "none stored";
  // The placeholder is visible only while the field is empty, which is the case until a password
  // is typed.
  password_->setPlaceholderText(QString::fromUtf8(text));
  ShowPlainPasswordWarning();
}

void CPlantLinkDlg::ShowPlainPasswordWarning() {
  PlantPasswordState stored = PlantPasswordState::NotSet;
  (void)PlantPassword::BesideStore(setup_.Store().Path()).State(stored);
  // A password counts when one was typed, or when a stored one will be kept. For example, a stored
  // password with a pending clear and nothing typed gives false.
  const bool passwordSet =
      !typedPassword_.empty() || (!clearPassword_ && stored == PlantPasswordState::Set);
  const std::string warning =
      plant::PlainPasswordWarning(texts_[BROKER]->text().toStdString(), passwordSet);
  const QString shown =
      warning.empty() ? QString::fromUtf8(SAVE_NOTICE) : QString::fromStdString(warning);
  information_->setText(shown);
  information_->setToolTip(shown);
  // The cursor goes to the start so a long text shows its beginning; the tooltip carries the whole
  // text.
  information_->setCursorPosition(0);
}

void CPlantLinkDlg::OnTextTouched(std::size_t field) {
  const TextFieldPlan& plan = TEXT_FIELDS[field];
  KeyboardRequest request;
  request.prompt = plan.prompt;
  request.initial = texts_[field]->text().toStdString();
  request.mode = plan.mode;
  request.maxLength = plan.maxLength;
  const std::string text = questions_.GetKeyboardText(request);
  // An empty keyboard answer keeps the old text, so a field can only be emptied through its own
  // button.
  if (!text.empty()) texts_[field]->setText(QString::fromStdString(text));
  // Only the broker text changes the warning, so only that field refreshes it.
  if (field == BROKER) ShowPlainPasswordWarning();
  information_->setFocus(Qt::OtherFocusReason);
}

void CPlantLinkDlg::OnPasswordTouched() {
  KeyboardRequest request;
  request.prompt = "Enter the password for the plant broker.";
  request.mode = KB_DIGITS | KB_LETTERS | KB_SYMBOLS;
  request.masked = true;
  const std::string word = questions_.GetKeyboardText(request);
  // An empty answer leaves the password state as it was, including a pending clear.
  if (!word.empty()) {
    typedPassword_ = word;
    // Typing a new password cancels an earlier Clear Password.
    clearPassword_ = false;
    password_->setText(QString::fromStdString(word));
  }
  ShowPasswordState();
  information_->setFocus(Qt::OtherFocusReason);
}

// Nothing is deleted here; the flag travels through Fields() to SavePlantLinkFields on Save.
void CPlantLinkDlg::OnClearPassword() {
  typedPassword_.clear();
  clearPassword_ = true;
  password_->clear();
  ShowPasswordState();
}

void CPlantLinkDlg::OnSave() {
  const PlantPassword password = PlantPassword::BesideStore(setup_.Store().Path());
  bool settings_saved = false;
  // settings_saved reports separately whether the settings themselves were stored, even when
  // `saved` is a failure.
  const Status saved = SavePlantLinkFields(Fields(), setup_, password, journal_, settings_saved);
  // Settings stored without the password restart the link all the same.
  if (settings_saved && onSaved_) onSaved_();
  // On failure the dialog stays open and shows the reason in the information line, so Save can be
  // pressed again.
  if (!saved) {
    information_->setText(QString::fromStdString(saved.Reason()));
    information_->setToolTip(information_->text());
    information_->setCursorPosition(0);
    questions_.Beep();
    return;
  }
  accept();
}

}  // namespace windrel
