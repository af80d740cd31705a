// The operator's side for benchmarks of the window, which ask the operator nothing: every
// question is answered "no", every file dialog cancelled, every message dropped.
#pragma once

#include <array>
#include <string>

#include "OperatorQuestions.h"

namespace windrel::bench {

class NoQuestions : public OperatorQuestions {
 public:
  std::string GetKeyboardText(const KeyboardRequest&) override { return {}; }
  int EditRow(const std::string&, RecipeRow&, const std::array<std::string, 5>&) override {
    return 0;
  }
  void ShowMessage(const std::string&) override {}
  void MessageBox(const std::string&, const std::string&) override {}
  bool AskYesNo(const std::string&, const std::string&) override { return false; }
  std::string GetSaveFileName(const std::string&, const std::string&) override { return {}; }
  std::string GetOpenFileName(const std::string&) override { return {}; }
  std::string GetFolderName(const std::string&, const std::string&) override { return {}; }
  void Beep() override {}
};

}  // namespace windrel::bench
