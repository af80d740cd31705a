// The administrator's way in from the operator window: the logo click series, the masked
// password prompt, the System Admin dialog, and what the window must show afterwards.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "ControlData.h"
#include "JournalSink.h"
#include "LogoClickCounter.h"

namespace windrel {

class OperatorQuestions;
class SystemSetup;

inline constexpr const char* ADMIN_PASSWORD_PROMPT = "Enter Password.";
// The touch keyboard's digits, letters and symbols; bit 16 does nothing.
inline constexpr int ADMIN_PASSWORD_MODE = 23;
// Typed at the password prompt, it shows who wrote the station instead.
inline constexpr const char* CREDITS_CODE_WORD = "coilwindingstationcredit";
extern const char* const CREDITS_MESSAGE;

// What the journal says of a login (never the word typed) and of a save.
inline constexpr const char* LOGIN_ACCEPTED_TEXT = "Administrator login accepted";
inline constexpr const char* LOGIN_REFUSED_TEXT = "Administrator login refused";
inline constexpr const char* SETTINGS_SAVED_TEXT = "Settings saved";

// Which settings a call of AdminWindow::PutSettingsInForce puts into force on the window.
struct SettingsInForce {
  // The limits: the operator controls enabled or disabled as a group (as `controlsEnabled`
  // says), the traverse slider's range, the tension range, the coil limit and coil numbers.
  bool limits = false;
  bool controlsEnabled = true;
  // The associations' side: the element names, the grid headings and the talk delay.
  bool names = false;
};

// What the operator window does for an administrator's login. Its handler hands the work to
// AdminAccess and does only these steps on its panels.
class AdminWindow {
 public:
  virtual ~AdminWindow() = default;
  // The recipe grid's heading of column 0..4.
  virtual std::string GetColumnHeading(int column) = 0;
  // Shows the System Admin dialog modally over the live settings; 1 when it was closed with
  // "Save and Apply", 0 otherwise.
  virtual int ShowSystemAdmin() = 0;
  // Puts the live settings into force on the window, the same way as at start-up.
  virtual void PutSettingsInForce(SettingsInForce parts) = 0;
  // Invalidate, erase and repaint the whole window at once.
  virtual void Repaint() = 0;
};

// Milliseconds of a 32-bit counter.
using TickSource = std::function<std::uint32_t()>;
std::uint32_t SteadyTicks();

// The traverse slider's maximum: (max - min) x 100 in 32-bit float, cut toward zero. A span
// beyond the int range (or not a number) is held at the range's end (0 for not a number).
int TraverseSliderMaximum(float traverse_min, float traverse_max);
// How many coil numbers the window offers for a coil limit: no more than the recipe holds
// tensions for, none for a negative limit.
int CoilNumberCount(std::int32_t max_num_coils);

// Everything after a matching password: names M to Q from the grid headings, the System Admin
// dialog, and on "Save and Apply" the save and the new limits in force with the controls
// enabled; the names and talk delay in force when "Advanced" applied associations; the repaint. A
// failed save is told in the message dialog with its reason: the settings are then in force only
// until the program ends. A save that succeeded is journaled.
void AdministerSettings(SystemSetup& setup, OperatorQuestions& questions, AdminWindow& window,
                        journal::JournalSink& journal);

enum class LogoOutcome {
  Counted,       // the click only counted
  Cancelled,     // the prompt was opened and cancelled
  Refused,       // a wrong word (nothing is shown); journaled as a refused login
  Unreadable,    // the password could not be checked; the reason was shown; journaled as refused
  Administered,  // the password matched (journaled at once) and the System Admin dialog was shown
  Credits,       // the credits code word
};

class AdminAccess {
 public:
  AdminAccess(SystemSetup& setup, OperatorQuestions& questions, AdminWindow& window,
              journal::JournalSink& journal, TickSource ticks = SteadyTicks);

  // The operator window's handler of a click on its logo.
  LogoOutcome OnLogoClicked();

  const LogoClickCounter& Clicks() const { return clicks_; }

 private:
  LogoOutcome AskPassword();

  SystemSetup& setup_;
  OperatorQuestions& questions_;
  AdminWindow& window_;
  journal::JournalSink& journal_;
  TickSource ticks_;
  LogoClickCounter clicks_;
};

}  // namespace windrel
