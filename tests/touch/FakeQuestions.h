// An OperatorQuestions that records what a dialog tells the operator, for dialogs that ask
// through the seam themselves.
#pragma once

#include <string>
#include <vector>

#include "OperatorQuestions.h"

class FakeQuestions : public windrel::OperatorQuestions {
 public:
  std::string GetKeyboardText(const windrel::KeyboardRequest&) override { return {}; }
  int EditRow(const std::string&, windrel::RecipeRow&, const std::array<std::string, 5>&) override {
    return 0;
  }
  void ShowMessage(const std::string& text) override { messages.push_back(text); }
  void MessageBox(const std::string& text, const std::string&) override {
    messages.push_back(text);
  }
  bool AskYesNo(const std::string&, const std::string&) override { return false; }
  std::string GetSaveFileName(const std::string&, const std::string&) override { return {}; }
  std::string GetOpenFileName(const std::string&) override { return {}; }
  void Beep() override { ++beeps; }

  std::vector<std::string> messages;
  int beeps = 0;
};
