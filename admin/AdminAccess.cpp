/*
 * Handles the administrator's way in from the operator window. OnLogoClicked passes each click's
 * tick to the LogoClickCounter. When a series is long enough, AskPassword opens a masked keyboard
 * prompt. A matching word is journaled and handed to AdministerSettings. That function copies the
 * five grid headings into control names, shows the System Admin dialog, saves on "Save and Apply"
 * and tells the window which settings to put into force.
 */
#include "AdminAccess.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

#include "Limits.h"
#include "OperatorQuestions.h"
#include "Passwords.h"
#include "SystemSetup.h"

namespace windrel {

// Shown by AskPassword when the credits code word is typed at the password prompt.
const char* const CREDITS_MESSAGE =
    "KRM Windrel operator station\n"
    "\n"
    "Written for Korvane Mfg by the Windrel station team: the touch screen, the drive link, "
    "the recipe handling and the set-up pages.\n"
    "\n"
    "Thank you for winding with us.";

namespace {

// Index of the first control name the grid headings fill; columns 0..4 go to indices 12..16.
inline constexpr std::size_t FIRST_HEADING_NAME = 12;  // M
inline constexpr int GRID_COLUMN_COUNT = 5;

// Stamps the event with the journal clock's current time; every journal entry made in this file
// goes through here.
void Post(journal::JournalSink& journal, journal::EventKind kind, const char* text) {
  journal.Post(journal::Event{journal::Clock::now(), kind, text, 0});
}

}  // namespace

// Steady-clock milliseconds cut to 32 bits, so the value wraps after 2^32 ms, about 49.7 days;
// LogoClickCounter's unsigned subtraction spans the wrap.
std::uint32_t SteadyTicks() {
  const auto since = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<std::uint32_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

// Example: min 1.5 and max 12.25 give 10.75 x 100 = 1075. A reversed range gives a negative
// maximum, which is returned as it is.
int TraverseSliderMaximum(float traverse_min, float traverse_max) {
  const float span = static_cast<float>((traverse_max - traverse_min) * 100.0f);
  // NaN fails both comparisons below and converting it to int is undefined, so it has to be caught
  // first.
  if (std::isnan(span)) return 0;
  // Beyond the int range the conversion is undefined; hold the range's end instead.
  if (span >= static_cast<float>(std::numeric_limits<int>::max())) {
    return std::numeric_limits<int>::max();
  }
  if (span <= static_cast<float>(std::numeric_limits<int>::min())) {
    return std::numeric_limits<int>::min();
  }
  return static_cast<int>(span);
}

// A limit of 0 or below offers no coil numbers; a limit above RECIPE_CAPACITY is cut to it.
int CoilNumberCount(std::int32_t max_num_coils) {
  return std::clamp(max_num_coils, 0, RECIPE_CAPACITY);
}

void AdministerSettings(SystemSetup& setup, OperatorQuestions& questions, AdminWindow& window,
                        journal::JournalSink& journal) {
  // The headings are copied before the dialog opens, so the names change even when the dialog is
  // cancelled.
  for (int column = 0; column < GRID_COLUMN_COUNT; ++column) {
    setup.ControlData.SetName(FIRST_HEADING_NAME + static_cast<std::size_t>(column),
                              window.GetColumnHeading(column));
  }
  // Any non-zero return counts as "Save and Apply".
  const bool saved_and_applied = window.ShowSystemAdmin() != 0;
  if (saved_and_applied) {
    // A return of 0 means the save failed; the settings are already applied in memory, which is
    // why the message says they last until the program ends.
    if (setup.SaveSettings() == 0) {
      questions.ShowMessage(
          "The settings could not be saved. They are in force now, but only until the "
          "program ends.\n\nReason: " +
          setup.LastError());
    } else {
      Post(journal, journal::EventKind::Settings, SETTINGS_SAVED_TEXT);
    }
  }
  // Only what the administrator confirmed: a cancelled dialog leaves the limits as they were,
  // but associations "Advanced" applied are in the record all the same.
  SettingsInForce parts;
  parts.limits = saved_and_applied;
  parts.names = setup.AdvancedApplied == 1;
  // With neither part set nothing is put into force, but the window is still repainted;
  // controlsEnabled keeps its default of true.
  if (parts.limits || parts.names) window.PutSettingsInForce(parts);
  window.Repaint();
}

// Only references are held, so every object passed in must outlive this one; any TickSource may
// replace SteadyTicks.
AdminAccess::AdminAccess(SystemSetup& setup, OperatorQuestions& questions, AdminWindow& window,
                         journal::JournalSink& journal, TickSource ticks)
    : setup_(setup),
      questions_(questions),
      window_(window),
      journal_(journal),
      ticks_(std::move(ticks)) {}

// Finished reads the ticks again after the whole handling, prompt and System Admin dialog
// included, so the next click is measured from when they closed.
LogoOutcome AdminAccess::OnLogoClicked() {
  LogoOutcome outcome = LogoOutcome::Counted;
  if (clicks_.Click(ticks_())) outcome = AskPassword();
  clicks_.Finished(ticks_());
  return outcome;
}

LogoOutcome AdminAccess::AskPassword() {
  KeyboardRequest request;
  request.prompt = ADMIN_PASSWORD_PROMPT;
  request.mode = ADMIN_PASSWORD_MODE;
  request.masked = true;
  const std::string typed = questions_.GetKeyboardText(request);
  // An empty answer counts as a cancel, so an empty word is never checked against the store.
  if (typed.empty()) return LogoOutcome::Cancelled;

  bool accepted = false;
  // CheckPassword sets `accepted`; its Status only says whether the store could be read, which
  // matters only after a refusal.
  const Status checked = CheckPassword(setup_.Store(), PasswordKind::Admin, typed, accepted);
  if (accepted) {
    Post(journal_, journal::EventKind::Login, LOGIN_ACCEPTED_TEXT);
    AdministerSettings(setup_, questions_, window_, journal_);
    return LogoOutcome::Administered;
  }
  // The code word is tried only after the password fails, so a stored password equal to it logs in
  // instead.
  if (typed == CREDITS_CODE_WORD) {
    questions_.ShowMessage(CREDITS_MESSAGE);
    return LogoOutcome::Credits;
  }
  // An unreadable store is journaled as a refused login too, before its reason is shown.
  Post(journal_, journal::EventKind::Login, LOGIN_REFUSED_TEXT);
  // A wrong word stays silent; a store that cannot be read would refuse the right one too,
  // and the administrator needs to know why.
  if (!checked) {
    questions_.ShowMessage("The administrator password could not be checked.\n\nReason: " +
                           checked.Reason());
    return LogoOutcome::Unreadable;
  }
  return LogoOutcome::Refused;
}

}  // namespace windrel
