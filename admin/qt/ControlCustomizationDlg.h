// The "Control Customization" dialog: the names of the operator window's controls, the drive
// register behind each control and the talk delay, with export to and import from a file.
#pragma once

#include <QDialog>
#include <array>
#include <cstdint>

#include "Associations.h"
#include "JournalSink.h"

class QComboBox;
class QLineEdit;

namespace windrel {

class OperatorQuestions;

inline constexpr const char* CONTROL_CUSTOMIZATION_CAPTION = "Control Customization";
// What the journal says of "Apply Settings" and of an export file read into the fields.
inline constexpr const char* ASSOCIATIONS_APPLIED_TEXT = "Associations applied";
inline constexpr const char* ASSOCIATIONS_IMPORTED_TEXT = "Associations imported from ";

class CControlCustomizationDlg : public QDialog {
  Q_OBJECT

 public:
  // Applying and importing are journaled in `journal`.
  CControlCustomizationDlg(OperatorQuestions& questions, journal::JournalSink& journal,
                           QWidget* parent = nullptr);

  // Shows the dialog modally over the two members, which it changes only on "Apply Settings".
  // Returns Applied.
  int EditAssociations(ControlDataRecord* controlData, std::int32_t* talkDelay);
  // Fills the dialog from the two members without running it; EditAssociations does this
  // first. Tests drive the dialog from here.
  void Open(ControlDataRecord* controlData, std::int32_t* talkDelay);

  int Applied() const { return applied_; }
  // The fields as they stand, with the talk delay that applying would take.
  AssociationFields Fields() const;

  void reject() override;

 private:
  void OnInitDialog();
  void ShowFields(const AssociationFields& fields);
  std::int32_t SelectedTalkDelay() const;
  void OnApplySettings();
  void OnExportSettings();
  void OnImportSettings();
  void OnNameTouched(std::size_t k);
  void OnAddressTouched(std::size_t slot);

  OperatorQuestions& questions_;
  journal::JournalSink& journal_;
  ControlDataRecord* controlData_ = nullptr;
  std::int32_t* talkDelay_ = nullptr;
  int applied_ = 0;

  QComboBox* help_ = nullptr;
  QComboBox* talkDelayList_ = nullptr;
  QWidget* parking_ = nullptr;
  std::array<QLineEdit*, NAME_COUNT> names_{};
  std::array<QLineEdit*, ASSOCIATION_COUNT> addresses_{};  // by register slot
};

}  // namespace windrel
