// The administrator's answers, given ahead from a script, and every question asked, kept for
// the test to look at.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "OperatorQuestions.h"

namespace windrel::testing {

class ScriptedQuestions : public OperatorQuestions {
 public:
  std::deque<std::string> keyboard_answers;  // an empty text is a cancelled keyboard
  std::vector<KeyboardRequest> keyboard_requests;
  // Runs while the keyboard is open, before it answers (a prompt that takes a while).
  std::function<void()> while_keyboard_open;
  std::vector<std::string> messages;
  std::deque<std::string> save_paths;
  std::deque<std::string> open_paths;
  std::vector<std::string> save_requests;  // "proposed name|filter"
  std::vector<std::string> open_requests;  // filter
  int beeps = 0;

  std::string GetKeyboardText(const KeyboardRequest& request) override {
    keyboard_requests.push_back(request);
    if (while_keyboard_open) while_keyboard_open();
    return Next(keyboard_answers);
  }
  int EditRow(const std::string&, RecipeRow&, const std::array<std::string, 5>&) override {
    ADD_FAILURE() << "the administrator was asked for a recipe row";
    return 0;
  }
  void ShowMessage(const std::string& text) override { messages.push_back(text); }
  void MessageBox(const std::string& text, const std::string&) override {
    ADD_FAILURE() << "unexpected message box: " << text;
  }
  bool AskYesNo(const std::string& text, const std::string&) override {
    ADD_FAILURE() << "unexpected question: " << text;
    return false;
  }
  std::string GetSaveFileName(const std::string& proposed, const std::string& filter) override {
    save_requests.push_back(proposed + "|" + filter);
    return Next(save_paths);
  }
  std::string GetOpenFileName(const std::string& filter) override {
    open_requests.push_back(filter);
    return Next(open_paths);
  }
  void Beep() override { ++beeps; }

 private:
  // An unscripted question is answered as cancelled.
  static std::string Next(std::deque<std::string>& answers) {
    if (answers.empty()) return {};
    std::string answer = answers.front();
    answers.pop_front();
    return answer;
  }
};

}  // namespace windrel::testing
