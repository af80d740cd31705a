// "Operators": the administrator's list of the operators who may log in, with their roles, by
// touch. New names and PINs are typed on the touch keyboard; badges are given with windrelctl,
// since a badge scanned here would be heard as a login.
#pragma once

#include <QDialog>

#include "JournalSink.h"
#include "Status.h"

class QComboBox;
class QTableWidget;

namespace windrel {

class OperatorQuestions;
class RegistryStore;

inline constexpr const char* OPERATORS_CAPTION = "Operators";

class COperatorsDlg : public QDialog {
  Q_OBJECT

 public:
  COperatorsDlg(RegistryStore& store, OperatorQuestions& questions, journal::JournalSink& journal,
                QWidget* parent = nullptr);

  void OnAdd();
  void OnSetRole();
  void OnSetPin();
  void OnRemove();

 private:
  void Fill();
  // The name of the row chosen in the list; empty (and told) when none is.
  std::string Chosen();
  // Shows the failure, or journals `done` for a success.
  void Report(const Status& status, const std::string& done);

  RegistryStore& store_;
  OperatorQuestions& questions_;
  journal::JournalSink& journal_;
  QTableWidget* list_;
  QComboBox* role_;
};

}  // namespace windrel
