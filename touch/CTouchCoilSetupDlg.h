// The touch coil setup: edits the five numbers of one recipe row with a numeric key pad and hands
// them back only when Enter finds every field filled and within its range.
#pragma once

#include <QDialog>
#include <QString>
#include <array>

#include "CoilRecipe.h"
#include "CoilSetupCheck.h"

class QGroupBox;
class QLabel;

namespace windrel {

class OperatorQuestions;
class TouchLineEdit;

class CTouchCoilSetupDlg : public QDialog {
  Q_OBJECT

 public:
  // Range messages and the exclamation sound go through `questions`.
  explicit CTouchCoilSetupDlg(OperatorQuestions& questions, QWidget* parent = nullptr);

  // Shows the row's values under the five captions (control names M to Q). 1 when the operator
  // pressed Enter and every value passed (row holds the new values), else 0 (row untouched).
  int EditRow(const QString& prompt, RecipeRow& row,
              const std::array<QString, COIL_FIELD_COUNT>& captions);

  // The field that the key pad types into; meaningful while the dialog is open.
  int ActiveField = 0;

 private:
  void Open();
  void OnKey(const QString& text);
  void OnClear();
  void OnBackspace();
  void OnEnter();

  OperatorQuestions& questions_;
  QString prompt_;
  std::array<QString, COIL_FIELD_COUNT> captions_;
  std::array<float, COIL_FIELD_COUNT> values_{};
  QLabel* promptLabel_ = nullptr;
  std::array<QGroupBox*, COIL_FIELD_COUNT> groups_{};
  std::array<TouchLineEdit*, COIL_FIELD_COUNT> fields_{};
};

}  // namespace windrel
