// The "System Admin" dialog: the machine limits, the COM port and the switches, and the way to
// the register associations through "Advanced" and to the plant link through "Plant Link".
#pragma once

#include <QDialog>
#include <array>
#include <functional>

#include "JournalSink.h"
#include "SystemAdminFields.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace windrel {

class OperatorQuestions;
class SystemSetup;

// The settings record stays a plain SystemSetup that the operator window owns for its whole
// life; this dialog is made for one login and edits that live record in place, so a change
// counts at once and only "Save and Apply" followed by SaveSettings stores it.
class CSystemAdminDlg : public QDialog {
  Q_OBJECT

 public:
  // What "Advanced" applies or imports is journaled in `journal`.
  CSystemAdminDlg(SystemSetup& setup, OperatorQuestions& questions, journal::JournalSink& journal,
                  QWidget* parent = nullptr);

  // The fields as they stand now.
  SystemAdminFields Fields() const;

  // Runs after the Plant Link dialog saved its settings, so that the station restarts its link.
  void SetPlantSettingsSaved(std::function<void()> onSaved) { plantSaved_ = std::move(onSaved); }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void OnInitDialog();
  void OnLimitFieldTouched(std::size_t field);
  void OnSaveAndApply();
  void OnAdvanced();
  void OnPlantLink();
  // The operators who may log in, and their roles.
  void OnOperators();

  SystemSetup& setup_;
  OperatorQuestions& questions_;
  journal::JournalSink& journal_;
  QLineEdit* information_ = nullptr;
  std::array<QLineEdit*, LIMIT_FIELD_COUNT> limits_{};
  QLineEdit* coilPath_ = nullptr;
  QCheckBox* debugger_ = nullptr;
  QCheckBox* multithreading_ = nullptr;
  QComboBox* comPort_ = nullptr;
  std::function<void()> plantSaved_;
};

// Shows the dialog modally over `setup`: 1 when it was closed with "Save and Apply", else 0.
// `onPlantSettingsSaved` runs each time the Plant Link dialog saved.
int ShowSystemAdmin(SystemSetup& setup, OperatorQuestions& questions, journal::JournalSink& journal,
                    QWidget* parent, const std::function<void()>& onPlantSettingsSaved = {});

}  // namespace windrel
