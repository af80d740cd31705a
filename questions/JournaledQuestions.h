// The station's questions with every message shown on their way to the operator journaled:
// the message dialog and the message boxes post their text as a message event, then the
// questions underneath show them. The rest passes through unchanged. The dialogs the questions
// underneath open themselves (the touch coil setup) ask through this one, so their messages
// are journaled too.
#pragma once

#include "JournalSink.h"
#include "OperatorQuestions.h"

namespace windrel {

class JournaledQuestions final : public OperatorQuestions {
 public:
  JournaledQuestions(OperatorQuestions& questions, journal::JournalSink& journal);

  std::string GetKeyboardText(const KeyboardRequest& request) override {
    return questions_.GetKeyboardText(request);
  }
  int EditRow(const std::string& prompt, RecipeRow& row,
              const std::array<std::string, 5>& captions) override {
    return questions_.EditRow(prompt, row, captions);
  }
  void ShowMessage(const std::string& text) override;
  void MessageBox(const std::string& text, const std::string& title) override;
  bool AskYesNo(const std::string& text, const std::string& title) override {
    return questions_.AskYesNo(text, title);
  }
  std::string GetSaveFileName(const std::string& proposedName, const std::string& filter) override {
    return questions_.GetSaveFileName(proposedName, filter);
  }
  std::string GetOpenFileName(const std::string& filter) override {
    return questions_.GetOpenFileName(filter);
  }
  std::string GetFolderName(const std::string& title, const std::string& start) override {
    return questions_.GetFolderName(title, start);
  }
  void Beep() override { questions_.Beep(); }

 private:
  OperatorQuestions& questions_;
  journal::JournalSink& journal_;
};

}  // namespace windrel
