/*
 * Builds the Control Customization dialog in Qt and moves association fields between its widgets,
 * the control data record and the talk delay. EditAssociations stores the two pointers, fills the
 * widgets through OnInitDialog, runs the dialog modally and returns applied_; only OnApplySettings
 * sets that to 1. Touching a name or address field parks focus on the help box and asks for text
 * on the touch keyboard. Export writes what the widgets show, while import only fills the widgets.
 * Nothing reaches the record until Apply Settings passes ApplyAssociations.
 */
#include "ControlCustomizationDlg.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

#include "AdminDialogParts.h"
#include "CustomizationFiles.h"
#include "CustomizationHelp.h"
#include "ExportFile.h"
#include "KeyboardOnTouch.h"
#include "OperatorQuestions.h"
#include "TouchMetrics.h"

namespace windrel {

namespace {

inline constexpr int NAME_MAX_LENGTH = 100;
// Five characters fit an address in the form mm.pp.
inline constexpr int ADDRESS_MAX_LENGTH = 5;
// Names fill a grid seven rows deep, column by column: name k goes to row k mod 7 and label column
// 2 x (k / 7), so k = 9 lands in row 2, columns 2 and 3.
inline constexpr int NAME_ROWS = 7;
inline constexpr int NAME_FIELD_WIDTH = 230;
inline constexpr int ADDRESS_FIELD_WIDTH = 90;

// The address fields in the three columns of the associations group. A frame gathers the
// fields of one control; a brace marks how many registers a range spans.
struct Frame {
  const char* title;
  std::vector<std::size_t> members;
  std::size_t braceFirst;  // first of the slots the brace spans
  int braceRows;
  const char* brace;
};
// Slots in `before` come first, then each frame followed by its own `after` list; `after` has one
// entry per frame, possibly empty.
struct Column {
  std::vector<std::size_t> before;
  std::vector<Frame> frames;  // each followed by the slots in `after` of the same index
  std::vector<std::vector<std::size_t>> after;
};

// Slot indices into addresses_ and ASSOCIATION_LABELS. The first column holds 0..9. The second
// holds 10..12, the frame "14" with 13 and 24, slot 14, and the frame "16" with 15, 25, 26 and 27.
// The third holds 16..23. ShowFields and Fields read every addresses_ entry below
// ASSOCIATION_COUNT, so each such slot must appear here exactly once.
const std::array<Column, 3> ADDRESS_COLUMNS = {{
    {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {}, {}},
    {{10, 11, 12},
     {{"14", {13, 24}, 13, 2, "}4"}, {"16", {15, 25, 26, 27}, 25, 2, "}20"}},
     {{14}, {}}},
    {{16, 17, 18, 19, 20, 21, 22, 23}, {}, {}},
}};

// Right-aligned, so the labels line up against their fields.
QLabel* FieldLabel(const char* text, QWidget* parent) {
  auto* label = new QLabel(QString::fromUtf8(text), parent);
  label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return label;
}

// Drops one trailing colon for use inside a keyboard prompt; a label ending in ':' loses only that
// character.
std::string WithoutColon(std::string label) {
  if (!label.empty() && label.back() == ':') label.pop_back();
  return label;
}

}  // namespace

CControlCustomizationDlg::CControlCustomizationDlg(OperatorQuestions& questions,
                                                   journal::JournalSink& journal, QWidget* parent)
    : QDialog(parent), questions_(questions), journal_(journal) {
  setWindowTitle(CONTROL_CUSTOMIZATION_CAPTION);
  setObjectName(CONTROL_CUSTOMIZATION_CAPTION);
  setAccessibleName(CONTROL_CUSTOMIZATION_CAPTION);
  UseTouchFont(this);

  help_ = new QComboBox(this);
  NameControl(help_, "Help");
  help_->setMinimumHeight(touch_metrics::ADMIN_ROW_HEIGHT);
  help_->setMaxVisibleItems(20);
  // The lines are long; the list shows them whole when it opens, the closed box shows the
  // start of the chosen one.
  help_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  help_->setMinimumContentsLength(40);
  help_->view()->setTextElideMode(Qt::ElideNone);
  help_->view()->setMinimumWidth(900);
  for (const char* line : CUSTOMIZATION_HELP_LINES) help_->addItem(QString::fromUtf8(line));
  // The help box doubles as the parking widget: the touch handlers move focus to it before and
  // after each keyboard prompt, taking focus off the touched field.
  parking_ = help_;

  auto* page = new QWidget;
  auto* page_layout = new QVBoxLayout(page);
  page_layout->setSpacing(touch_metrics::ADMIN_SPACING);

  auto* names_group = new QGroupBox("Control Names", page);
  auto* names_grid = new QGridLayout(names_group);
  names_grid->setHorizontalSpacing(touch_metrics::ADMIN_SPACING);
  for (std::size_t k = 0; k < NAME_COUNT; ++k) {
    // Letters count up from 'A', so k = 12 gives the label "M:".
    const std::string label_text = std::string(1, static_cast<char>('A' + k)) + ":";
    QLabel* label = FieldLabel(label_text.c_str(), names_group);
    names_[k] = new QLineEdit(names_group);
    NameControl(names_[k], label->text());
    names_[k]->setMaxLength(NAME_MAX_LENGTH);
    names_[k]->setMinimumHeight(touch_metrics::ADMIN_ROW_HEIGHT);
    names_[k]->setMinimumWidth(NAME_FIELD_WIDTH);
    label->setBuddy(names_[k]);
    const int row = static_cast<int>(k) % NAME_ROWS;
    const int column = 2 * (static_cast<int>(k) / NAME_ROWS);
    names_grid->addWidget(label, row, column);
    names_grid->addWidget(names_[k], row, column + 1);
    // k is captured by value, so each field's handler knows its own index.
    OpenKeyboardOnTouch(names_[k], parking_, [this, k] { OnNameTouched(k); });
  }

  auto* addresses_group = new QGroupBox("Control Register Associations", page);
  auto* addresses_row = new QHBoxLayout(addresses_group);
  // Nested layouts take their parent's spacing, so the columns are set apart by stretches.
  const auto make_address = [this](std::size_t slot, QWidget* owner, QGridLayout* grid, int row) {
    QLabel* label = FieldLabel(ASSOCIATION_LABELS[slot], owner);
    auto* field = new QLineEdit(owner);
    addresses_[slot] = field;
    NameControl(field, label->text());
    // Typing stops at five characters, but a longer text from the store or a file is shown
    // whole (a cut one could pass the check as an address nobody chose).
    field->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QString(".{0,%1}").arg(ADDRESS_MAX_LENGTH)), field));
    field->setMinimumHeight(touch_metrics::ADMIN_ROW_HEIGHT);
    field->setFixedWidth(ADDRESS_FIELD_WIDTH);
    // Controls 9, 10, 19 and 20 are not the administrator's to set; they are still filled,
    // exported, imported and copied.
    field->setEnabled(IsCheckedSlot(slot));
    label->setBuddy(field);
    grid->addWidget(label, row, 0);
    grid->addWidget(field, row, 1);
    OpenKeyboardOnTouch(field, parking_, [this, slot] { OnAddressTouched(slot); });
  };
  // Rows count up through the `before` slots, then each frame (one grid row spanning three
  // columns) and the slots after it.
  for (const Column& column : ADDRESS_COLUMNS) {
    auto* grid = new QGridLayout;
    grid->setColumnStretch(2, 1);
    int row = 0;
    for (std::size_t slot : column.before) make_address(slot, addresses_group, grid, row++);
    for (std::size_t f = 0; f < column.frames.size(); ++f) {
      const Frame& frame = column.frames[f];
      auto* box = new QGroupBox(frame.title, addresses_group);
      auto* box_grid = new QGridLayout(box);
      int box_row = 0;
      for (std::size_t slot : frame.members) {
        // The brace is added in column 2 at the row of braceFirst, spanning braceRows rows to the
        // right of those fields.
        if (slot == frame.braceFirst) {
          auto* brace = new QLabel(frame.brace, box);
          brace->setObjectName(QString("brace ") + frame.brace);
          QFont font = brace->font();
          font.setPointSize(font.pointSize() * 2);
          brace->setFont(font);
          box_grid->addWidget(brace, box_row, 2, frame.braceRows, 1);
        }
        make_address(slot, box, box_grid, box_row++);
      }
      box_grid->setColumnMinimumWidth(2, 40);
      grid->addWidget(box, row++, 0, 1, 3);
      for (std::size_t slot : column.after[f]) make_address(slot, addresses_group, grid, row++);
    }
    // Each column keeps its rows together at the top.
    auto* stack = new QVBoxLayout;
    stack->addLayout(grid);
    stack->addStretch(1);
    // Stretches go between columns but not before the first, so the outer columns sit at the edges
    // and the spare width is shared between them.
    if (addresses_row->count() > 0) addresses_row->addStretch(1);
    addresses_row->addLayout(stack);
  }

  page_layout->addWidget(names_group);
  page_layout->addWidget(addresses_group);
  auto* scroll = new QScrollArea(this);
  scroll->setObjectName("Fields");
  scroll->setWidget(page);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  // Wide enough for a finger.
  scroll->verticalScrollBar()->setStyleSheet(
      QString("QScrollBar:vertical { width: %1px; }").arg(touch_metrics::ADMIN_SCROLL_BAR_WIDTH));

  auto* talk_label = new QLabel("Talk Delay (ms):", this);
  talkDelayList_ = new QComboBox(this);
  NameControl(talkDelayList_, talk_label->text());
  talkDelayList_->setMinimumHeight(touch_metrics::ADMIN_ROW_HEIGHT);
  talkDelayList_->setMinimumWidth(touch_metrics::ADMIN_NUMBER_WIDTH);
  talkDelayList_->setMaxVisibleItems(15);
  talk_label->setBuddy(talkDelayList_);

  QPushButton* export_button = MakeTouchButton("Export Settings", this);
  QPushButton* import_button = MakeTouchButton("Import Settings", this);
  QPushButton* apply = MakeTouchButton("Apply Settings", this);
  QPushButton* cancel = MakeTouchButton("Cancel", this);
  // Enter triggers Apply Settings, which still runs ApplyAssociations before the dialog can close.
  apply->setDefault(true);
  connect(export_button, &QPushButton::clicked, this, [this] { OnExportSettings(); });
  connect(import_button, &QPushButton::clicked, this, [this] { OnImportSettings(); });
  connect(apply, &QPushButton::clicked, this, [this] { OnApplySettings(); });
  // Cancel goes through the overridden reject, which clears applied_; closing the window the same
  // way also gives 0.
  connect(cancel, &QPushButton::clicked, this, &CControlCustomizationDlg::reject);

  auto* bottom = new QHBoxLayout;
  bottom->setSpacing(touch_metrics::ADMIN_SPACING);
  bottom->addWidget(talk_label);
  bottom->addWidget(talkDelayList_);
  bottom->addSpacing(2 * touch_metrics::ADMIN_SPACING);
  bottom->addWidget(export_button);
  bottom->addWidget(import_button);
  bottom->addStretch();
  bottom->addWidget(apply);
  bottom->addWidget(cancel);

  auto* layout = new QVBoxLayout(this);
  layout->setSpacing(touch_metrics::ADMIN_SPACING);
  layout->addWidget(help_);
  layout->addWidget(scroll, 1);
  layout->addLayout(bottom);
}

// Blocks until the dialog closes; returns 1 only after an Apply that passed its checks.
int CControlCustomizationDlg::EditAssociations(ControlDataRecord* controlData,
                                               std::int32_t* talkDelay) {
  Open(controlData, talkDelay);
  exec();
  return applied_;
}

// Both pointers are dereferenced by OnInitDialog right away and by OnApplySettings later, so they
// must stay valid until the dialog closes.
void CControlCustomizationDlg::Open(ControlDataRecord* controlData, std::int32_t* talkDelay) {
  controlData_ = controlData;
  talkDelay_ = talkDelay;
  OnInitDialog();
}

void CControlCustomizationDlg::OnInitDialog() {
  help_->setCurrentIndex(0);
  applied_ = 0;
  // The list is rebuilt on each opening so that an item's index equals its delay in ms, from 0 to
  // TALK_DELAY_MAX.
  talkDelayList_->clear();
  QStringList delays;
  delays.reserve(TALK_DELAY_MAX + 1);
  for (int ms = 0; ms <= TALK_DELAY_MAX; ++ms) delays.append(QString::number(ms));
  talkDelayList_->addItems(delays);
  ShowFields(FieldsFromControlData(*controlData_, *talkDelay_));
  // Focus starts on the help box rather than on any field.
  help_->setFocus(Qt::OtherFocusReason);
}

void CControlCustomizationDlg::ShowFields(const AssociationFields& fields) {
  for (std::size_t k = 0; k < NAME_COUNT; ++k) {
    names_[k]->setText(QString::fromStdString(fields.Names[k]));
  }
  for (std::size_t i = 0; i < ASSOCIATION_COUNT; ++i) {
    addresses_[i]->setText(QString::fromStdString(fields.Addresses[i]));
  }
  // A delay outside the list selects nothing.
  const bool listed = fields.TalkDelay >= 0 && fields.TalkDelay <= TALK_DELAY_MAX;
  // Index -1 selects nothing; SelectedTalkDelay then falls back to the delay in force, so a stored
  // -5 comes back from Fields as 0.
  talkDelayList_->setCurrentIndex(listed ? fields.TalkDelay : -1);
}

std::int32_t CControlCustomizationDlg::SelectedTalkDelay() const {
  const int selected = talkDelayList_->currentIndex();
  if (selected >= 0) return selected;
  // Nothing selected: the delay in force, brought into the range the drive link accepts.
  const std::int32_t current = talkDelay_ ? *talkDelay_ : 0;
  return std::clamp(current, 0, TALK_DELAY_MAX);
}

AssociationFields CControlCustomizationDlg::Fields() const {
  AssociationFields fields;
  for (std::size_t k = 0; k < NAME_COUNT; ++k) fields.Names[k] = names_[k]->text().toStdString();
  for (std::size_t i = 0; i < ASSOCIATION_COUNT; ++i) {
    fields.Addresses[i] = addresses_[i]->text().toStdString();
  }
  fields.TalkDelay = SelectedTalkDelay();
  return fields;
}

void CControlCustomizationDlg::OnApplySettings() {
  // On a refusal the reason is shown and the dialog stays open with the fields as typed.
  if (Status applied = ApplyAssociations(Fields(), *controlData_, *talkDelay_); !applied) {
    questions_.ShowMessage(applied.Reason());
    return;
  }
  // applied_ must be 1 before accept ends exec and EditAssociations returns it.
  applied_ = 1;
  journal_.Post(journal::Event{journal::Clock::now(), journal::EventKind::Associations,
                               ASSOCIATIONS_APPLIED_TEXT, 0});
  accept();
}

void CControlCustomizationDlg::reject() {
  applied_ = 0;
  QDialog::reject();
}

void CControlCustomizationDlg::OnExportSettings() {
  const std::string chosen = questions_.GetSaveFileName(EXPORT_DEFAULT_NAME, EXPORT_FILE_FILTER);
  // An empty answer writes nothing.
  if (chosen.empty()) return;
  // Exports what the widgets show now, including edits not yet applied and the disabled fields.
  if (Status written = WriteExportFile(chosen, Fields()); !written) {
    questions_.ShowMessage(TransferFailureText(EXPORT_WRITE_FAILURE, written.Reason()));
  }
}

void CControlCustomizationDlg::OnImportSettings() {
  const std::string chosen = questions_.GetOpenFileName(EXPORT_FILE_FILTER);
  if (chosen.empty()) return;
  AssociationFields fields;
  // On a read failure the widgets keep their contents; the fields are shown only after a
  // successful read.
  if (Status read = ReadExportFile(chosen, fields); !read) {
    questions_.ShowMessage(TransferFailureText(IMPORT_READ_FAILURE, read.Reason()));
    return;
  }
  // Imported values reach only the widgets; they are journaled with the file's path but take
  // effect only through Apply Settings.
  ShowFields(fields);
  journal_.Post(journal::Event{journal::Clock::now(), journal::EventKind::Associations,
                               ASSOCIATIONS_IMPORTED_TEXT + chosen, 0});
}

void CControlCustomizationDlg::OnNameTouched(std::size_t k) {
  // Focus is parked before the prompt and again after it, so the touched field does not hold focus
  // while the keyboard is open or after it closes.
  parking_->setFocus(Qt::OtherFocusReason);
  KeyboardRequest request;
  // The field is named by its letter, so k = 3 gives "Enter control name D.".
  request.prompt = std::string("Enter control name ") + static_cast<char>('A' + k) + ".";
  request.initial = names_[k]->text().toStdString();
  request.mode = KB_DIGITS | KB_LETTERS | KB_SYMBOLS | KB_LIMIT;
  request.maxLength = NAME_MAX_LENGTH;
  const std::string text = questions_.GetKeyboardText(request);
  // An empty answer keeps the old name, so a name cannot be emptied from the touch keyboard.
  if (!text.empty()) names_[k]->setText(QString::fromStdString(text));
  parking_->setFocus(Qt::OtherFocusReason);
}

void CControlCustomizationDlg::OnAddressTouched(std::size_t slot) {
  parking_->setFocus(Qt::OtherFocusReason);
  KeyboardRequest request;
  request.prompt =
      "Enter the register address of " + WithoutColon(ASSOCIATION_LABELS[slot]) + " as mm.pp.";
  request.initial = addresses_[slot]->text().toStdString();
  // Only digits and the point, at most five characters, which is enough for mm.pp.
  request.mode = KB_DIGITS | KB_POINT | KB_LIMIT;
  request.maxLength = ADDRESS_MAX_LENGTH;
  const std::string text = questions_.GetKeyboardText(request);
  // As with names, an empty answer keeps the old address.
  if (!text.empty()) addresses_[slot]->setText(QString::fromStdString(text));
  parking_->setFocus(Qt::OtherFocusReason);
}

}  // namespace windrel
