// The recipe in the operator window: the coil folder's recipes (save, delete, load on
// selection), the recipe grid's rows and the coil set-up fields. The rules live in the winding
// core; these handlers ask the operator, call the core and show its outcome.
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <algorithm>
#include <array>

#include "CNumber.h"
#include "CoilListing.h"
#include "CoilName.h"
#include "CoilSelectionPanel.h"
#include "CoilSetupPanel.h"
#include "KorvaneDlg.h"
#include "OperatorControls.h"
#include "OperatorQuestions.h"
#include "RecipeCapture.h"
#include "RecipeGridView.h"
#include "TouchField.h"

namespace windrel {

namespace {

// The two journal texts are prefixes; the recipe's name is appended to them when a save or delete
// succeeds.
constexpr const char* SAVE_PROMPT = "Enter a file name to save as.";
constexpr const char* EDIT_ROW_PROMPT = "Enter the values you want for this row.";
constexpr const char* RECIPE_SAVED_TEXT = "Recipe saved: ";
constexpr const char* RECIPE_DELETED_TEXT = "Recipe deleted: ";

std::string Std(const QString& text) {
  return text.toStdString();
}

}  // namespace

// The coil folder is read from the admin settings on each call, so a changed setting takes effect
// at the next save, load or delete without relisting.
std::string CWinderDlg::CoilFolder() const {
  return SystemAdminSetup.CoilPathText();
}

// The folder is recorded before listing, even if listing fails, so the later comparisons in
// OnLogoClicked and OnCoilFolderChanged see what was tried. The combo box is refilled from
// coilNames_ in the same order, and the handlers below rely on combo index i naming coilNames_[i].
// Nothing is left chosen afterwards; OnSelectCoil returns at once on index -1.
void CWinderDlg::ListCoils() {
  listedCoilFolder_ = CoilFolder();
  const Status listed = ListCoilNames(*listedCoilFolder_, coilNames_);
  QComboBox* list = coilSelection_->CoilList;
  list->clear();
  for (const std::string& name : coilNames_) list->addItem(QString::fromStdString(name));
  list->setCurrentIndex(-1);
  if (!listed) ShowMessage("The saved coils cannot be listed: " + listed.Reason());
}

void CWinderDlg::OnCoilFolderChanged() {
  // A station not set up lists nothing yet; it lists the folder once it is.
  if (ControlsEnabled != 1 || listedCoilFolder_ != CoilFolder()) return;
  QComboBox* list = coilSelection_->CoilList;
  // The choice is kept by text, not by index, because relisting can shift positions. If the name
  // is gone, findText gives -1 and nothing stays chosen.
  const QString chosen = list->currentIndex() >= 0 ? list->currentText() : QString();
  ListCoils();
  if (!chosen.isEmpty()) list->setCurrentIndex(list->findText(chosen, Qt::MatchExactly));
}

// For example, a count of 3 offers "1", "2", "3" with "1" chosen; zero or a negative count offers
// nothing and leaves no coil number chosen.
void CWinderDlg::FillCoilNumbers(int count) {
  // The recipe keeps at most RECIPE_CAPACITY tensions, so no more coil numbers can be offered.
  count = std::clamp(count, 0, RECIPE_CAPACITY);
  QStringList items;
  items.reserve(count);
  for (int i = 1; i <= count; ++i) items << QString::number(i);
  ShowCoilNumbers(items);
}

void CWinderDlg::ShowCoilNumbers(const QStringList& numbers) {
  QComboBox* list = coilSetup_->CoilNumber;
  list->clear();
  list->addItems(numbers);
  list->setCurrentIndex(numbers.isEmpty() ? -1 : 0);
}

// The grid and both set-up fields are first copied into krmdata, so the file holds what the screen
// shows. SaveAs returning 1 is success. Only then does the saved name become the shown coil and go
// into the journal.
bool CWinderDlg::CaptureAndSave(const std::string& name) {
  CaptureWorkingCopy(Grid, Std(coilSetup_->NumberOfLayers->text()),
                     Std(coilSetup_->HomePosition->text()), krmdata);
  if (krmdata.SaveAs(CoilFolder(), name) == 1) {
    shownCoil_ = name;
    JournalEvent(journal::EventKind::Recipe, RECIPE_SAVED_TEXT + name);
    return true;
  }
  questions_.MessageBox("File Save Failed.\n\n" + krmdata.LastError(), CoilFolder() + name);
  return false;
}

// The keyboard opens with the chosen recipe's name. Empty text is treated as a cancel, and the
// previous choice is restored.
void CWinderDlg::OnSaveCoil() {
  QComboBox* list = coilSelection_->CoilList;
  const int remembered = list->currentIndex();
  KeyboardRequest request;
  request.prompt = SAVE_PROMPT;
  // Indexing coilNames_ with the combo index depends on ListCoils keeping the two aligned.
  request.initial = remembered >= 0 ? coilNames_[static_cast<std::size_t>(remembered)] : "";
  request.mode = KB_DIGITS | KB_LETTERS;
  const std::string typed = questions_.GetKeyboardText(request);

  // When an existing name is overwritten, the selection returns to whatever was chosen before, not
  // to the overwritten entry. Only a newly listed name becomes the selection.
  int select = remembered;
  if (!typed.empty()) {
    SaveCoilPlan plan;
    if (const Status planned = PlanSaveCoil(coilNames_, typed, plan); !planned) {
      questions_.MessageBox("File Save Failed.\n\n" + planned.Reason(),
                            CoilFolder() + NormaliseCoilName(typed));
    } else if (plan.existingIndex < 0) {
      // Listed once its file is written, so the list never names a coil that is not there.
      if (CaptureAndSave(plan.name)) {
        // The name goes into coilNames_ and the combo box at the same index, which keeps them
        // aligned.
        select = InsertCoilName(coilNames_, plan.name);
        list->insertItem(select, QString::fromStdString(plan.name));
      }
    } else if (questions_.AskYesNo(
                   "Are you sure you want to overwrite the file: " + plan.name + " ?",
                   WINDOW_TITLE)) {
      CaptureAndSave(plan.name);
    }
  }
  list->setCurrentIndex(select);
}

void CWinderDlg::OnDeleteCoil() {
  QComboBox* list = coilSelection_->CoilList;
  const int index = list->currentIndex();
  // With nothing chosen there is nothing to delete, and no question is asked.
  if (index < 0) return;
  const std::string name = coilNames_[static_cast<std::size_t>(index)];
  if (!questions_.AskYesNo("Are you sure you want to delete the file: " + name + " ?",
                           WINDOW_TITLE)) {
    return;
  }
  // The file is deleted before the list changes. A failed delete therefore leaves the list
  // matching the folder.
  if (const Status deleted = DeleteCoilFile(CoilFolder(), name); !deleted) {
    questions_.MessageBox(deleted.Reason(), WINDOW_TITLE);
    return;
  }
  JournalEvent(journal::EventKind::Recipe, RECIPE_DELETED_TEXT + name);
  // This keeps a later failed load from falling back to a name that is no longer listed.
  if (name == shownCoil_) shownCoil_.clear();
  // The entry is erased from the vector and the combo box at the same index, so they stay aligned.
  coilNames_.erase(coilNames_.begin() + index);
  list->removeItem(index);
  list->setCurrentIndex(-1);
}

void CWinderDlg::OnSelectCoil() {
  const int index = coilSelection_->CoilList->currentIndex();
  if (index < 0) return;
  const std::string name = coilNames_[static_cast<std::size_t>(index)];
  // LoadFrom returning 1 is success. On failure krmdata keeps the previous recipe, and the fields
  // below are still refreshed from it.
  if (krmdata.LoadFrom(CoilFolder(), name) == 1) {
    shownCoil_ = name;
  } else {
    // The recipe is unchanged; what follows shows it as it stands, under its own name, so that
    // Save Coil never offers the refused name for the rows of another coil.
    questions_.MessageBox("File Load Failed.\n\n" + krmdata.LastError(), CoilFolder() + name);
    const auto shown = std::find(coilNames_.begin(), coilNames_.end(), shownCoil_);
    coilSelection_->CoilList->setCurrentIndex(
        shown == coilNames_.end() ? -1 : static_cast<int>(shown - coilNames_.begin()));
  }
  // The recipe's coil count overrides the admin setting held in memory. For example, a recipe with
  // 4 coils on a station set to 6 changes the setting to 4 and offers coil numbers 1 to 4.
  if (krmdata.NumCoils != SystemAdminSetup.MaxNumCoils) {
    ShowMessage(COIL_COUNT_ADJUSTED);
    SystemAdminSetup.MaxNumCoils = krmdata.NumCoils;
    FillCoilNumbers(SystemAdminSetup.MaxNumCoils);
  }
  coilSetup_->NumberOfLayers->setText(QString::fromStdString(LayersText(krmdata)));
  coilSetup_->HomePosition->setText(QString::fromStdString(HomePositionText(krmdata)));
  FillGridFromRecipe(krmdata, Grid);
  // The first coil is chosen, and its tension is shown explicitly with ShowTension(0).
  if (coilSetup_->CoilNumber->count() > 0) coilSetup_->CoilNumber->setCurrentIndex(0);
  ShowTension(0);
  // Direction 0 means top coming; any other value means top going, matching OnSetDirection.
  coilSetup_->TopComing->setChecked(krmdata.Direction == 0);
  coilSetup_->TopGoing->setChecked(krmdata.Direction != 0);
  ApplyControlStates(RecipeChangedStep());
}

void CWinderDlg::OnAddRow() {
  // Rows can be added only while the winding state reports the recipe as editable. A message and a
  // new row can each come back on their own.
  const AddRowResult added = AddRow(Grid, winding_.State().RecipeEditable == 1);
  if (!added.Message().empty()) ShowMessage(std::string(added.Message()));
  if (added.row >= 0) coilSetup_->Grid->ShowRow(added.row);
  if (added.RecipeChanged()) ApplyControlStates(RecipeChangedStep());
}

void CWinderDlg::OnDeleteRow() {
  if (DeleteRow(Grid, winding_.State().RecipeEditable == 1) == DeleteRowOutcome::Deleted) {
    ApplyControlStates(RecipeChangedStep());
  }
}

void CWinderDlg::OnEditRow() {
  std::array<std::string, GRID_COLUMNS> captions;
  // The column captions come from the control names numbered consecutively from FIRST_COLUMN_NAME.
  for (int c = 0; c < GRID_COLUMNS; ++c) captions[c] = ControlName(controls::FIRST_COLUMN_NAME + c);
  const EditRowOutcome outcome =
      EditRow(Grid, winding_.State().RecipeEditable == 1, [this, &captions](RecipeRow& row) {
        // The row counts as edited only when the editing dialog returns 1.
        return questions_.EditRow(EDIT_ROW_PROMPT, row, captions) == 1;
      });
  if (outcome == EditRowOutcome::Edited) ApplyControlStates(RecipeChangedStep());
}

void CWinderDlg::OnNumberOfLayers() {
  // The focus leaves the field, so the next tap on it asks again.
  coilSetup_->Grid->setFocus();
  TouchField* field = coilSetup_->NumberOfLayers;
  KeyboardRequest request;
  request.prompt = ControlName(10);
  request.initial = Std(field->text());
  request.mode = KB_DIGITS | KB_LIMIT;
  request.maxLength = 5;
  const std::string typed = questions_.GetKeyboardText(request);
  // Empty text is treated as a cancel, and the field and recipe stay as they were.
  if (typed.empty()) return;
  const std::int32_t layers = LeadingInteger(typed);
  // Negative or too-large counts are refused before the recipe changes. For example, "120" is
  // stored as 120.
  if (layers < 0 || layers > MAX_LAYERS) {
    ShowMessage("The entered value must be between 0 and 32000.");
    return;
  }
  krmdata.NumberOfLayers = layers;
  field->setText(QString::number(layers));
  coilSetup_->Grid->setFocus();
}

void CWinderDlg::OnHomePosition() {
  coilSetup_->Grid->setFocus();
  TouchField* field = coilSetup_->HomePosition;
  const float minimum = SystemAdminSetup.TraverseMinPos;
  const float maximum = SystemAdminSetup.TraverseMaxPos;
  KeyboardRequest request;
  request.prompt = "Enter the " + ControlName(11) + " RANGE [" + FixedText(minimum, 3) + " - " +
                   FixedText(maximum, 3) + "]";
  request.initial = Std(field->text());
  request.mode = KB_DIGITS | KB_POINT | KB_LIMIT;
  request.maxLength = 9;
  const std::string typed = questions_.GetKeyboardText(request);
  if (typed.empty()) return;
  const float value = LeadingFloat(typed);
  // Written so that a value that is not a number is refused too.
  if (!(value >= minimum && value <= maximum)) {
    ShowMessage("The entered value must be between " + FixedText(minimum, 3) + " and " +
                FixedText(maximum, 3) + ".");
    return;
  }
  // The value is rounded through its three-decimal text, so the recipe holds exactly what the
  // field shows. For example, 12.34567 becomes "12.346" and is stored as 12.346.
  const std::string shown = FixedText(value, 3);
  krmdata.HomePosition = LeadingFloat(shown);
  field->setText(QString::fromStdString(shown));
  coilSetup_->Grid->setFocus();
}

void CWinderDlg::ShowTension(int coilIndex) {
  // Indexes outside the recipe's tension table are ignored, including -1 when no coil number is
  // chosen.
  if (coilIndex < 0 || coilIndex >= RECIPE_CAPACITY) return;
  coilSetup_->Tension->setText(QString::number(krmdata.Tension[coilIndex]));
}

void CWinderDlg::OnCoilNumberChanged() {
  ShowTension(coilSetup_->CoilNumber->currentIndex());
}

void CWinderDlg::OnTensionChanged() {
  // The first change is the field taking its starting text, not an entry.
  if (!tensionChangeSeen_) {
    tensionChangeSeen_ = true;
    return;
  }
  // The entry goes to the coil number currently chosen. For example, with "3" chosen, index 2 gets
  // Tension[2].
  const int coil = coilSetup_->CoilNumber->currentIndex();
  if (coil < 0 || coil >= RECIPE_CAPACITY) return;
  const std::int32_t tension = LeadingInteger(Std(coilSetup_->Tension->text()));
  krmdata.Tension[coil] = tension;
}

void CWinderDlg::OnSetDirection() {
  // Top coming stores 0, and anything else stores 1.
  const std::int32_t direction = coilSetup_->TopComing->isChecked() ? 0 : 1;
  krmdata.Direction = direction;
  ApplyControlStates(SetDirectionStep());
}

}  // namespace windrel
