/*
 * Builds the system administration dialog over a live SystemSetup: the constructor lays out the
 * limit fields, the coil path, the COM port and two switches, then OnInitDialog fills them from
 * the setup. Touching a limit field asks OperatorQuestions for keyboard text and writes the answer
 * back into that field. Fields gathers the controls into a SystemAdminFields, which "Save and
 * Apply" hands to SaveAndApplyFields. "Advanced", "Plant Link" and "Operators" each open a child
 * dialog on the same setup, questions and journal. ShowSystemAdmin wraps one modal run and turns
 * acceptance into 1.
 */
#include "SystemAdminDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QVBoxLayout>

#include "AdminDialogParts.h"
#include "ControlCustomizationDlg.h"
#include "KeyboardOnTouch.h"
#include "OperatorQuestions.h"
#include "OperatorsDlg.h"
#include "PlantLinkDlg.h"
#include "SystemSetup.h"
#include "TouchMetrics.h"

namespace windrel {

CSystemAdminDlg::CSystemAdminDlg(SystemSetup& setup, OperatorQuestions& questions,
                                 journal::JournalSink& journal, QWidget* parent)
    : QDialog(parent), setup_(setup), questions_(questions), journal_(journal) {
  setWindowTitle(SYSTEM_ADMIN_CAPTION);
  setObjectName(SYSTEM_ADMIN_CAPTION);
  setAccessibleName(SYSTEM_ADMIN_CAPTION);
  UseTouchFont(this);

  // The read-only information line shows notices and refusals, and it is where focus is parked so
  // that no limit field holds it.
  information_ = new QLineEdit(this);
  NameControl(information_, "Information");
  information_->setReadOnly(true);
  information_->setMinimumHeight(touch_metrics::ADMIN_ROW_HEIGHT);

  auto* extremes = new QGroupBox("System Extremes", this);
  auto* traverse = new QGroupBox("Traverse Limits", extremes);
  auto* winding = new QGroupBox("Winding Limitations", extremes);
  auto* traverse_grid = new QGridLayout(traverse);
  auto* winding_grid = new QGridLayout(winding);
  // Fields MIN_POSITION_FIELD and MAX_POSITION_FIELD go into the traverse group; every other index
  // goes into the winding group.
  for (std::size_t i = 0; i < LIMIT_FIELD_COUNT; ++i) {
    const bool is_traverse = i == MIN_POSITION_FIELD || i == MAX_POSITION_FIELD;
    QWidget* group = is_traverse ? traverse : winding;
    QGridLayout* grid = is_traverse ? traverse_grid : winding_grid;
    auto* label = new QLabel(QString::fromUtf8(LIMIT_FIELDS[i].label), group);
    limits_[i] = new QLineEdit(group);
    NameControl(limits_[i], label->text());
    limits_[i]->setMinimumHeight(touch_metrics::ADMIN_ROW_HEIGHT);
    limits_[i]->setMinimumWidth(touch_metrics::ADMIN_NUMBER_WIDTH);
    // The coil and tension limits are whole numbers; the traverse limits take a point too.
    if (!is_traverse)
      limits_[i]->setValidator(
          new QRegularExpressionValidator(QRegularExpression("[0-9]*"), limits_[i]));
    label->setBuddy(limits_[i]);
    // The grid row comes from the index's parity, so field 2 lands on row 0 and field 3 on row 1
    // of its group's grid.
    const int row = static_cast<int>(i % 2);
    grid->addWidget(label, row, 0);
    grid->addWidget(limits_[i], row, 1);
    // The lambda captures `i` by value, so each field reports its own index when touched.
    OpenKeyboardOnTouch(limits_[i], information_, [this, i] { OnLimitFieldTouched(i); });
  }
  auto* extremes_row = new QHBoxLayout(extremes);
  extremes_row->addWidget(traverse);
  extremes_row->addWidget(winding);

  auto* path_label = new QLabel("File Path For Saved Coils", this);
  coilPath_ = new QLineEdit(this);
  NameControl(coilPath_, path_label->text());
  // The coil path is only shown: it is set from setup_.CoilPathText() and Fields never reads it
  // back.
  coilPath_->setReadOnly(true);
  coilPath_->setFocusPolicy(Qt::NoFocus);
  coilPath_->setMinimumHeight(touch_metrics::ADMIN_ROW_HEIGHT);
  path_label->setBuddy(coilPath_);

  auto* com_label = new QLabel("Com Port", this);
  comPort_ = new QComboBox(this);
  NameControl(comPort_, com_label->text());
  comPort_->setMinimumHeight(touch_metrics::ADMIN_ROW_HEIGHT);
  comPort_->setMinimumWidth(touch_metrics::ADMIN_NUMBER_WIDTH);
  com_label->setBuddy(comPort_);
  debugger_ = new QCheckBox("Enable Debugger", this);
  NameControl(debugger_, debugger_->text());
  multithreading_ = new QCheckBox("Use Multithreading", this);
  NameControl(multithreading_, multithreading_->text());
  for (QCheckBox* box : {debugger_, multithreading_})
    box->setMinimumHeight(touch_metrics::ADMIN_ROW_HEIGHT);

  auto* switches = new QHBoxLayout;
  switches->addWidget(com_label);
  switches->addWidget(comPort_);
  switches->addSpacing(touch_metrics::ADMIN_ROW_HEIGHT);
  switches->addWidget(debugger_);
  switches->addSpacing(touch_metrics::ADMIN_ROW_HEIGHT);
  switches->addWidget(multithreading_);
  switches->addStretch();

  QPushButton* advanced = MakeTouchButton("Advanced", this);
  QPushButton* plant_link = MakeTouchButton(PLANT_LINK_CAPTION, this);
  QPushButton* operators = MakeTouchButton(OPERATORS_CAPTION, this);
  QPushButton* cancel = MakeTouchButton("Cancel", this);
  QPushButton* save = MakeTouchButton("Save and Apply", this);
  connect(advanced, &QPushButton::clicked, this, [this] { OnAdvanced(); });
  connect(plant_link, &QPushButton::clicked, this, [this] { OnPlantLink(); });
  connect(operators, &QPushButton::clicked, this, [this] { OnOperators(); });
  // Cancel only closes the dialog; whatever "Advanced", "Plant Link" or "Operators" already wrote
  // into setup_ stays written.
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(save, &QPushButton::clicked, this, [this] { OnSaveAndApply(); });
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(advanced);
  buttons->addWidget(plant_link);
  buttons->addWidget(operators);
  buttons->addStretch();
  buttons->addWidget(cancel);
  buttons->addWidget(save);

  auto* page = new QVBoxLayout(this);
  page->setSpacing(touch_metrics::ADMIN_SPACING);
  page->addWidget(information_);
  page->addWidget(extremes);
  page->addWidget(path_label);
  page->addWidget(coilPath_);
  page->addLayout(switches);
  page->addSpacing(touch_metrics::ADMIN_SPACING);
  page->addLayout(buttons);

  // Runs last, after every control it fills has been created.
  OnInitDialog();
}

void CSystemAdminDlg::OnInitDialog() {
  information_->setText(RESTART_NOTICE);
  const SystemAdminFields fields = FieldsFromSetup(setup_);
  for (std::size_t i = 0; i < LIMIT_FIELD_COUNT; ++i) {
    limits_[i]->setText(QString::fromStdString(fields.Limits[i]));
  }
  coilPath_->setText(QString::fromStdString(setup_.CoilPathText()));
  debugger_->setChecked(fields.DebugState);
  multithreading_->setChecked(fields.MultithreadState);
  // The list is cleared before it is filled, so a second call does not add the port names twice.
  comPort_->clear();
  for (const char* port : COM_PORT_NAMES) comPort_->addItem(port);
  comPort_->setCurrentIndex(fields.ComIndex);
  // The dialog opens with the focus on the information line, so that no field opens the
  // keyboard before it is touched.
  information_->setFocus(Qt::OtherFocusReason);
}

void CSystemAdminDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Showing a dialog hands its focus widget a Tab focus, which selects a line edit's whole
  // text; the information line is a message, not a selection.
  QTimer::singleShot(0, information_, &QLineEdit::deselect);
}

// Returns the raw texts with no checks; the checking happens in SaveAndApplyFields.
SystemAdminFields CSystemAdminDlg::Fields() const {
  SystemAdminFields fields;
  for (std::size_t i = 0; i < LIMIT_FIELD_COUNT; ++i) {
    fields.Limits[i] = limits_[i]->text().toStdString();
  }
  fields.DebugState = debugger_->isChecked();
  fields.MultithreadState = multithreading_->isChecked();
  fields.ComIndex = comPort_->currentIndex();
  return fields;
}

void CSystemAdminDlg::OnLimitFieldTouched(std::size_t field) {
  // Focus is moved away both before and after the question, so the limit field never keeps focus.
  information_->setFocus(Qt::OtherFocusReason);
  KeyboardRequest request;
  request.prompt = LIMIT_FIELDS[field].prompt;
  request.initial = limits_[field]->text().toStdString();
  request.mode = LIMIT_FIELDS[field].mode;
  const std::string text = questions_.GetKeyboardText(request);
  // An empty answer leaves the old text, so a field cannot be cleared this way: with "250" shown,
  // an empty reply keeps "250".
  if (!text.empty()) limits_[field]->setText(QString::fromStdString(text));
  information_->setFocus(Qt::OtherFocusReason);
}

void CSystemAdminDlg::OnSaveAndApply() {
  // On refusal the dialog stays open with the notice and a beep. Only success reaches accept(),
  // and that makes ShowSystemAdmin return 1.
  if (!SaveAndApplyFields(Fields(), setup_)) {
    information_->setText(LEGITIMATE_VALUES_REFUSAL);
    questions_.Beep();
    return;
  }
  accept();
}

void CSystemAdminDlg::OnAdvanced() {
  CControlCustomizationDlg associations(questions_, journal_, this);
  // A nonzero result sets both AdvancedApplied and ControlDataLoaded. A zero result clears only
  // AdvancedApplied and leaves ControlDataLoaded as it was.
  if (associations.EditAssociations(&setup_.ControlData, &setup_.ComTalkDelay) != 0) {
    setup_.AdvancedApplied = 1;
    setup_.ControlDataLoaded = 1;
  } else {
    setup_.AdvancedApplied = 0;
  }
}

void CSystemAdminDlg::OnPlantLink() {
  // The callback is handed over when the child dialog is built, so SetPlantSettingsSaved must be
  // called before "Plant Link" is pressed; ShowSystemAdmin does this before exec.
  CPlantLinkDlg plant(setup_, questions_, journal_, plantSaved_, this);
  plant.exec();
}

void CSystemAdminDlg::OnOperators() {
  COperatorsDlg operators(setup_.Store(), questions_, journal_, this);
  operators.exec();
}

int ShowSystemAdmin(SystemSetup& setup, OperatorQuestions& questions, journal::JournalSink& journal,
                    QWidget* parent, const std::function<void()>& onPlantSettingsSaved) {
  CSystemAdminDlg dialog(setup, questions, journal, parent);
  dialog.SetPlantSettingsSaved(onPlantSettingsSaved);
  return dialog.exec() == QDialog::Accepted ? 1 : 0;
}

}  // namespace windrel
