// The station's answers to OperatorQuestions: each question is one of its modal dialogs, shown
// over the window that asks.
#pragma once

#include "OperatorQuestions.h"

class QWidget;

namespace windrel {

class QtOperatorQuestions : public OperatorQuestions {
 public:
  // Dialogs are centred over `parent`, which must outlive this object.
  explicit QtOperatorQuestions(QWidget* parent = nullptr) : parent_(parent) {}

  std::string GetKeyboardText(const KeyboardRequest& request) override;
  int EditRow(const std::string& prompt, RecipeRow& row,
              const std::array<std::string, 5>& captions) override;
  void ShowMessage(const std::string& text) override;
  void MessageBox(const std::string& text, const std::string& title) override;
  bool AskYesNo(const std::string& text, const std::string& title) override;
  std::string GetSaveFileName(const std::string& proposedName, const std::string& filter) override;
  std::string GetOpenFileName(const std::string& filter) override;
  std::string GetFolderName(const std::string& title, const std::string& start) override;
  void Beep() override;
  void AskNestedThrough(OperatorQuestions& outer) override { nested_ = &outer; }

 private:
  QWidget* parent_;
  // Where the touch coil setup asks its own questions.
  OperatorQuestions* nested_ = this;
};

}  // namespace windrel
