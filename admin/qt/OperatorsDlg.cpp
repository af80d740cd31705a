/*
 * The dialog shows the operators read from the registry store in a three-column table (name, role,
 * whether a badge is held) and lets the administrator add one, change a role, set a new PIN or
 * remove one. Each of the four button handlers gathers what it needs from the touch keyboard or
 * the role combo, calls the matching operators:: function on store_, and hands the resulting
 * Status to Report. Report either shows the failure's reason or journals the success and refills
 * the table. Handlers that act on an existing operator take the name from the selected row through
 * Chosen, so the table's name text is the key passed to the store.
 */
#include "OperatorsDlg.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "AdminDialogParts.h"
#include "OperatorQuestions.h"
#include "OperatorStore.h"
#include "RegistryStore.h"

namespace windrel {

namespace {

// A new PIN, typed twice; empty when cancelled, refused or typed differently (told).
std::string NewPin(OperatorQuestions& questions, const std::string& prompt) {
  KeyboardRequest request;
  request.prompt = prompt;
  request.mode = KB_DIGITS | KB_LIMIT;
  request.maxLength = static_cast<int>(operators::PIN_MAX_DIGITS);
  request.masked = true;
  const std::string pin = questions.GetKeyboardText(request);
  // An empty answer counts as a cancel. Because every refusal below also returns empty, callers
  // cannot tell the cases apart and simply stop.
  if (pin.empty()) return {};
  // The PIN is checked before the second typing, so a refused PIN is never asked for twice.
  if (Status checked = operators::CheckPin(pin); !checked) {
    questions.ShowMessage(checked.Reason());
    return {};
  }
  // The same request is reused, so the confirmation keeps the digit-only, masked, length-limited
  // mode and only the prompt changes.
  request.prompt = "The PIN again";
  if (questions.GetKeyboardText(request) != pin) {
    questions.ShowMessage("The two PINs typed differ; nothing was changed.");
    return {};
  }
  return pin;
}

}  // namespace

COperatorsDlg::COperatorsDlg(RegistryStore& store, OperatorQuestions& questions,
                             journal::JournalSink& journal, QWidget* parent)
    : QDialog(parent), store_(store), questions_(questions), journal_(journal) {
  setWindowTitle(QString::fromUtf8(OPERATORS_CAPTION));
  setObjectName(QStringLiteral("Operators"));
  UseTouchFont(this);

  // The table starts with no rows and Fill sets the count. Disabled editing and single row
  // selection let Chosen read exactly one row, whose name cell cannot be changed in place.
  list_ = new QTableWidget(0, 3, this);
  NameControl(list_, QStringLiteral("Operators"));
  list_->setHorizontalHeaderLabels(
      {QStringLiteral("Name"), QStringLiteral("Role"), QStringLiteral("Badge")});
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
  list_->verticalHeader()->hide();

  auto* role_label = new QLabel(QStringLiteral("Role"), this);
  role_ = new QComboBox(this);
  NameControl(role_, role_label->text());
  // Each item stores its Role's integer value as item data, and OnAdd and OnSetRole cast
  // currentData back to Role. The order listed here therefore only sets the display order.
  for (const operators::Role role :
       {operators::Role::Operator, operators::Role::Setter, operators::Role::Engineer}) {
    role_->addItem(QString::fromUtf8(operators::RoleName(role).data(),
                                     static_cast<int>(operators::RoleName(role).size())),
                   static_cast<int>(role));
  }
  role_label->setBuddy(role_);

  QPushButton* add = MakeTouchButton("Add Operator", this);
  QPushButton* set_role = MakeTouchButton("Set Role", this);
  QPushButton* set_pin = MakeTouchButton("Set PIN", this);
  QPushButton* remove = MakeTouchButton("Remove", this);
  QPushButton* close = MakeTouchButton("Close", this);
  connect(add, &QPushButton::clicked, this, [this] { OnAdd(); });
  connect(set_role, &QPushButton::clicked, this, [this] { OnSetRole(); });
  connect(set_pin, &QPushButton::clicked, this, [this] { OnSetPin(); });
  connect(remove, &QPushButton::clicked, this, [this] { OnRemove(); });
  // Close only accepts: each operation has already reached the store when its button was pressed,
  // so there is nothing left to commit.
  connect(close, &QPushButton::clicked, this, &QDialog::accept);

  auto* roles = new QHBoxLayout;
  roles->addWidget(role_label);
  roles->addWidget(role_, 1);
  auto* buttons = new QHBoxLayout;
  for (QPushButton* button : {add, set_role, set_pin, remove}) buttons->addWidget(button);
  buttons->addStretch();
  buttons->addWidget(close);
  auto* page = new QVBoxLayout(this);
  page->addWidget(list_, 1);
  page->addLayout(roles);
  page->addLayout(buttons);
  Fill();
}

void COperatorsDlg::Fill() {
  std::vector<operators::OperatorRecord> all;
  const Status listed = operators::ListOperators(store_, all);
  // A failed listing is told but does not stop the refill; the table takes as many rows as `all`
  // holds.
  if (!listed) questions_.ShowMessage("The operators could not be read: " + listed.Reason());
  // setRowCount drops rows left from an earlier fill, and the setItem calls replace the cells of
  // the rest.
  list_->setRowCount(static_cast<int>(all.size()));
  for (int row = 0; row < static_cast<int>(all.size()); ++row) {
    const operators::OperatorRecord& record = all[static_cast<std::size_t>(row)];
    const std::string_view role = operators::RoleName(record.role);
    list_->setItem(row, 0, new QTableWidgetItem(QString::fromStdString(record.name)));
    list_->setItem(
        row, 1,
        new QTableWidgetItem(QString::fromUtf8(role.data(), static_cast<int>(role.size()))));
    // Only whether a badge hash exists is shown, never the hash itself.
    list_->setItem(row, 2,
                   new QTableWidgetItem(record.badgeHash.empty() ? QStringLiteral("no")
                                                                 : QStringLiteral("yes")));
  }
}

std::string COperatorsDlg::Chosen() {
  const int row = list_->currentRow();
  // currentRow is -1 when nothing is selected; the item check also covers a row without a name
  // cell.
  if (row < 0 || !list_->item(row, 0)) {
    questions_.ShowMessage("Choose an operator in the list first.");
    return {};
  }
  return list_->item(row, 0)->text().toStdString();
}

void COperatorsDlg::Report(const Status& status, const std::string& done) {
  if (!status) {
    questions_.ShowMessage(status.Reason());
    return;
  }
  // The table is refilled only after a success, so a failed call leaves the table as it was.
  journal_.Post(journal::Event{journal::Clock::now(), journal::EventKind::Settings, done, 0});
  Fill();
}

void COperatorsDlg::OnAdd() {
  KeyboardRequest request;
  request.prompt = "Name of the new operator";
  request.mode = KB_DIGITS | KB_LETTERS | KB_SYMBOLS;
  const std::string name = questions_.GetKeyboardText(request);
  // An empty name is a cancel and is not reported.
  if (name.empty()) return;
  if (Status checked = operators::CheckOperatorName(name); !checked) {
    questions_.ShowMessage(checked.Reason());
    return;
  }
  // The name is checked before any PIN is asked for, so a refused name costs no PIN typing.
  const std::string pin = NewPin(questions_, "PIN of " + name + " (4 to 12 digits)");
  if (pin.empty()) return;
  // The role is whatever the combo shows when Add is pressed, so it must be chosen beforehand.
  const auto role = static_cast<operators::Role>(role_->currentData().toInt());
  Report(operators::AddOperator(store_, name, role, pin, std::nullopt),
         "Operator " + name + " added as " + std::string(operators::RoleName(role)));
}

void COperatorsDlg::OnSetRole() {
  const std::string name = Chosen();
  if (name.empty()) return;
  // The new role comes from the combo, not from the selected row's Role column.
  const auto role = static_cast<operators::Role>(role_->currentData().toInt());
  Report(operators::SetOperatorRole(store_, name, role),
         "Operator " + name + " is now " + std::string(operators::RoleName(role)));
}

void COperatorsDlg::OnSetPin() {
  const std::string name = Chosen();
  if (name.empty()) return;
  const std::string pin = NewPin(questions_, "New PIN of " + name + " (4 to 12 digits)");
  if (pin.empty()) return;
  Report(operators::SetOperatorPin(store_, name, pin), "Operator " + name + " has a new PIN");
}

void COperatorsDlg::OnRemove() {
  const std::string name = Chosen();
  if (name.empty()) return;
  Report(operators::RemoveOperator(store_, name), "Operator " + name + " removed");
}

}  // namespace windrel
