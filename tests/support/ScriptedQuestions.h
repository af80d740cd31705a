// The operator or administrator, scripted: answers queued by the test, every question recorded
// for it to check. Plain C++ without a test framework, so GoogleTest and Qt Test programs both
// use it; a test that must not see a kind of question checks that its record stays empty.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "OperatorQuestions.h"

namespace windrel::testing {

class ScriptedQuestions : public OperatorQuestions {
 public:
  // Answers in order; when none is left the operator cancels (empty text or path, Cancel, No).
  std::deque<std::string> keyboardAnswers;
  std::deque<std::optional<RecipeRow>> rowAnswers;
  std::deque<bool> yesNoAnswers;
  std::deque<std::string> savePaths;
  std::deque<std::string> openPaths;
  std::deque<std::string> folderPaths;
  // Runs while the keyboard is open, before it answers (a prompt that takes a while).
  std::function<void()> whileKeyboardOpen;

  std::vector<KeyboardRequest> keyboardRequests;
  std::vector<std::string> rowPrompts;
  std::vector<std::string> messages;                              // message dialog
  std::vector<std::pair<std::string, std::string>> messageBoxes;  // text, title
  std::vector<std::string> yesNoQuestions;
  std::vector<std::string> saveRequests;    // "proposed name|filter"
  std::vector<std::string> openRequests;    // filter
  std::vector<std::string> folderRequests;  // "title|start"
  int beeps = 0;

  std::string GetKeyboardText(const KeyboardRequest& request) override {
    keyboardRequests.push_back(request);
    if (whileKeyboardOpen) whileKeyboardOpen();
    return Next(keyboardAnswers, std::string());
  }
  int EditRow(const std::string& prompt, RecipeRow& row,
              const std::array<std::string, 5>&) override {
    rowPrompts.push_back(prompt);
    const std::optional<RecipeRow> answer = Next(rowAnswers, std::optional<RecipeRow>());
    if (!answer) return 0;
    row = *answer;
    return 1;
  }
  void ShowMessage(const std::string& text) override { messages.push_back(text); }
  void MessageBox(const std::string& text, const std::string& title) override {
    messageBoxes.emplace_back(text, title);
  }
  bool AskYesNo(const std::string& text, const std::string&) override {
    yesNoQuestions.push_back(text);
    return Next(yesNoAnswers, false);
  }
  std::string GetSaveFileName(const std::string& proposed, const std::string& filter) override {
    saveRequests.push_back(proposed + "|" + filter);
    return Next(savePaths, std::string());
  }
  std::string GetOpenFileName(const std::string& filter) override {
    openRequests.push_back(filter);
    return Next(openPaths, std::string());
  }
  std::string GetFolderName(const std::string& title, const std::string& start) override {
    folderRequests.push_back(title + "|" + start);
    return Next(folderPaths, std::string());
  }
  void Beep() override { ++beeps; }

 private:
  template <typename T>
  static T Next(std::deque<T>& answers, T cancelled) {
    if (answers.empty()) return cancelled;
    T answer = std::move(answers.front());
    answers.pop_front();
    return answer;
  }
};

}  // namespace windrel::testing
