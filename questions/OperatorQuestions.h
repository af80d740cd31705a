// Every question the station puts to the operator or administrator: the touch keyboard, the
// touch coil setup, the message dialog, yes/no boxes and file dialogs. The window answers them
// with its modal dialogs; tests answer them from a script. Plain C++, so the cores and the
// dialogs of every subsystem can ask through it.
#pragma once

#include <array>
#include <string>

#include "CoilRecipe.h"

namespace windrel {

// Key groups of the touch keyboard, combined into its mode.
inline constexpr int KB_DIGITS = 1;
inline constexpr int KB_LETTERS = 2;
inline constexpr int KB_SYMBOLS = 4;
inline constexpr int KB_POINT = 8;
inline constexpr int KB_LIMIT = 32;

inline constexpr int KB_DEFAULT_LIMIT = 200;

struct KeyboardRequest {
  std::string prompt;
  std::string initial;
  int mode = KB_DIGITS | KB_LETTERS;
  int maxLength = 0;    // used when mode has KB_LIMIT
  bool masked = false;  // a password: typed characters show as dots
};

class OperatorQuestions {
 public:
  virtual ~OperatorQuestions() = default;

  // The confirmed text, or empty when the operator cancelled.
  virtual std::string GetKeyboardText(const KeyboardRequest& request) = 0;
  // Edits `row` in the touch coil setup; the five captions are control names M to Q. 1 when the
  // operator pressed Enter (row holds the new values), 0 otherwise (row untouched).
  virtual int EditRow(const std::string& prompt, RecipeRow& row,
                      const std::array<std::string, 5>& captions) = 0;
  // The "Important Message" dialog; returns when it was dismissed.
  virtual void ShowMessage(const std::string& text) = 0;
  // A standard message box with an OK button.
  virtual void MessageBox(const std::string& text, const std::string& title) = 0;
  // A Yes/No confirmation with an exclamation icon; true for Yes.
  virtual bool AskYesNo(const std::string& text, const std::string& title) = 0;
  // File dialogs; an empty path when the administrator cancelled.
  virtual std::string GetSaveFileName(const std::string& proposedName,
                                      const std::string& filter) = 0;
  virtual std::string GetOpenFileName(const std::string& filter) = 0;
  // A folder chosen by touch, starting in `start`; an empty path when the operator cancelled.
  virtual std::string GetFolderName(const std::string& title, const std::string& start) = 0;
  // The exclamation sound.
  virtual void Beep() = 0;

  // Questions wrapped around these (JournaledQuestions): the dialogs these open themselves then
  // ask their own questions through `outer`. Questions that open no dialogs ignore it.
  virtual void AskNestedThrough(OperatorQuestions& outer) { (void)outer; }
};

}  // namespace windrel
