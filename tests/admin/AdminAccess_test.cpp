/*
 * Tests AdminAccess's logo-click login and AdministerSettings. The helpers are a scripted
 * keyboard, a recording window and journal, a real registry file in a temporary directory, and a
 * clock that each test moves by hand. The cases show how clicks are counted in series. The first
 * series of a run opens the password prompt on its third close click, and later series need four.
 * Clicks 1200 ms apart never open it, and a click soon after a cancelled prompt reopens it.
 * Further cases cover the typed words, a stored password, an unreadable store, what is put in
 * force after Save and Apply, Advanced or Cancel, and two clamping helpers.
 */
#include "AdminAccess.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include "AdministratorQuestions.h"
#include "Limits.h"
#include "Passwords.h"
#include "RecordingJournal.h"
#include "RecordingWindow.h"
#include "RegistryKeys.h"
#include "RegistryStore.h"
#include "ScriptedQuestions.h"
#include "SystemAdminFields.h"
#include "SystemSetup.h"
#include "TempDir.h"

namespace windrel {
namespace {

using testing::RecordingJournal;
using testing::RecordingWindow;
using testing::ScriptedQuestions;

class AdminAccessTest : public ::testing::Test {
 protected:
  void TearDown() override { testing::ExpectOnlyAdministratorQuestions(questions); }

  // Three clicks 300 ms apart: the first series of the run, which opens the prompt.
  LogoOutcome FirstSeries() {
    access.OnLogoClicked();
    now += 300;
    access.OnLogoClicked();
    now += 300;
    return access.OnLogoClicked();
  }

  // The System Admin dialog accepting these field texts, as "Save and Apply" would.
  void AdminTypes(std::array<std::string, 4> limits) {
    // limits is captured by value because the lambda runs later, when AdministerSettings shows the
    // dialog. It builds fields from setup's current values, replaces the four limit texts and
    // returns 1 as the dialog result only when SaveAndApplyFields succeeds.
    window.system_admin = [this, limits] {
      SystemAdminFields fields = FieldsFromSetup(setup);
      fields.Limits = limits;
      return SaveAndApplyFields(fields, setup) ? 1 : 0;
    };
  }

  // Returns true only once the settings key has been written, which is how the tests prove nothing
  // was saved; OpenKey itself must still succeed on a store without the key.
  bool KeyExists() {
    RegistryKey key;
    EXPECT_TRUE(store.OpenKey(SETTINGS_KEY, key));
    return key.IsOpen();
  }

  // Members are built in declaration order: the directory, then the path in it, the store on that
  // path, the setup on the store, and access last, with a clock that reads now.
  testing::TempDir dir;
  std::string path = dir.File("registry.db");
  RegistryStore store{path};
  SystemSetup setup{&store};
  ScriptedQuestions questions;
  RecordingWindow window;
  RecordingJournal journal;
  std::uint32_t now = 1'000'000;
  AdminAccess access{setup, questions, window, journal, [this] { return now; }};
};

TEST_F(AdminAccessTest, PromptAsksForTheMaskedPassword) {
  // No answer is scripted, so the prompt that opens on the third click ends Cancelled.
  EXPECT_EQ(access.OnLogoClicked(), LogoOutcome::Counted);
  now += 300;
  EXPECT_EQ(access.OnLogoClicked(), LogoOutcome::Counted);
  EXPECT_TRUE(questions.keyboardRequests.empty());
  now += 300;
  EXPECT_EQ(access.OnLogoClicked(), LogoOutcome::Cancelled);
  ASSERT_EQ(questions.keyboardRequests.size(), 1u);
  const KeyboardRequest& request = questions.keyboardRequests[0];
  EXPECT_EQ(request.prompt, "Enter Password.");
  EXPECT_EQ(request.initial, "");
  EXPECT_EQ(request.mode, 23);
  EXPECT_TRUE(request.masked);
}

TEST_F(AdminAccessTest, CancelledPromptReopensOnTheNextClickWithinASecond) {
  // The administrator keeps the keyboard open for 20 s before cancelling.
  questions.whileKeyboardOpen = [this] { now += 20'000; };
  ASSERT_EQ(FirstSeries(), LogoOutcome::Cancelled);
  EXPECT_TRUE(window.calls.empty());
  EXPECT_TRUE(questions.messages.empty());
  // The 900 ms is counted from the clock after the keyboard closed, which is 20 s past the third
  // click, and it still reopens the prompt.
  now += 900;
  EXPECT_EQ(access.OnLogoClicked(), LogoOutcome::Cancelled);
  EXPECT_EQ(questions.keyboardRequests.size(), 2u);
  // After a pause a new series starts, which needs four clicks.
  now += 5000;
  // Clicks come 200 ms apart; with the run's first series used up, only the fourth click asks.
  for (int click = 1; click <= 3; ++click, now += 200) {
    EXPECT_EQ(access.OnLogoClicked(), LogoOutcome::Counted) << click;
  }
  EXPECT_EQ(access.OnLogoClicked(), LogoOutcome::Cancelled);
  EXPECT_EQ(questions.keyboardRequests.size(), 3u);
}

TEST_F(AdminAccessTest, ClicksMoreThanASecondApartNeverOpenThePrompt) {
  // Ten clicks 1200 ms apart all stay Counted, because each gap starts a new series.
  for (int click = 0; click < 10; ++click, now += 1200) {
    EXPECT_EQ(access.OnLogoClicked(), LogoOutcome::Counted);
  }
  EXPECT_TRUE(questions.keyboardRequests.empty());
}

TEST_F(AdminAccessTest, WordsAtThePrompt) {
  // Matching is exact: a capital letter or a trailing space is refused, and the credits word shows
  // one message and writes no journal line.
  const struct {
    const char* typed;
    LogoOutcome outcome;
    std::size_t messages;
    bool admin_shown;
    std::vector<std::string> journaled;  // never the word typed
  } cases[] = {
      {"trelmox", LogoOutcome::Administered, 0, true, {"login: Administrator login accepted"}},
      {"Trelmox", LogoOutcome::Refused, 0, false, {"login: Administrator login refused"}},
      {"trelmox ", LogoOutcome::Refused, 0, false, {"login: Administrator login refused"}},
      {CREDITS_CODE_WORD, LogoOutcome::Credits, 1, false, {}},
  };
  access.OnLogoClicked();  // the run's first click, so that every series below needs four
  for (const auto& c : cases) {
    questions.messages.clear();
    window.calls.clear();
    journal.Clear();
    questions.keyboardAnswers = {c.typed};
    // Five seconds of quiet ends the previous series, so each case starts a fresh series of four
    // clicks 100 ms apart.
    now += 5000;
    access.OnLogoClicked();
    for (int click = 0; click < 3; ++click) {
      now += 100;
      access.OnLogoClicked();
    }
    EXPECT_EQ(access.Clicks().Count(), 3) << c.typed;
    // The fourth click of the series asked.
    EXPECT_TRUE(questions.keyboardAnswers.empty()) << c.typed;
    EXPECT_EQ(questions.messages.size(), c.messages) << c.typed;
    EXPECT_EQ(!window.calls.empty() && window.calls[0] == "ShowSystemAdmin", c.admin_shown)
        << c.typed;
    EXPECT_EQ(journal.Lines(), c.journaled) << c.typed;
  }
  // The credits word is checked only by its length.
  EXPECT_EQ(std::string(CREDITS_CODE_WORD).size(), 24u);
  EXPECT_EQ(questions.messages.at(0), CREDITS_MESSAGE);
}

TEST_F(AdminAccessTest, AStoredPasswordReplacesTheDefault) {
  const Status set = SetPassword(store, PasswordKind::Admin, "gantry7");
  ASSERT_TRUE(set) << set.Reason();
  questions.keyboardAnswers = {"trelmox"};
  // Once an admin password is stored, the default word is refused; a click 100 ms later reopens
  // the prompt without a new series.
  EXPECT_EQ(FirstSeries(), LogoOutcome::Refused);
  now += 100;
  questions.keyboardAnswers = {"gantry7"};
  EXPECT_EQ(access.OnLogoClicked(), LogoOutcome::Administered);
}

TEST_F(AdminAccessTest, AnUnreadableStoreIsToldInsteadOfRefusingSilently) {
  // The registry file is overwritten with 4096 identical bytes, which cannot be opened as a store,
  // so the password cannot be checked.
  testing::WriteBytes(path, std::vector<std::uint8_t>(4096, 0xA5));
  questions.keyboardAnswers = {"trelmox"};
  EXPECT_EQ(FirstSeries(), LogoOutcome::Unreadable);
  ASSERT_EQ(questions.messages.size(), 1u);
  EXPECT_NE(questions.messages[0].find("could not be checked"), std::string::npos);
  EXPECT_NE(questions.messages[0].find(path), std::string::npos) << questions.messages[0];
  EXPECT_TRUE(window.calls.empty());
  // Even when the check fails, the journal records a refusal.
  EXPECT_EQ(journal.Lines(), std::vector<std::string>{"login: Administrator login refused"});
}

TEST_F(AdminAccessTest, SaveAndApplyPutsTheNewLimitsOnTheWindow) {
  questions.keyboardAnswers = {"trelmox"};
  // The texts are min position, max position, coil count and tension, and the reload below sees
  // them as 12.5, 5 and 80.
  AdminTypes({"0.00", "12.50", "5", "80"});
  ASSERT_EQ(FirstSeries(), LogoOutcome::Administered);

  EXPECT_EQ(window.calls,
            (std::vector<std::string>{"ShowSystemAdmin", "PutSettingsInForce", "Repaint"}));
  ASSERT_EQ(window.put_in_force.size(), 1u);
  EXPECT_TRUE(window.put_in_force[0].limits);
  EXPECT_TRUE(window.put_in_force[0].controlsEnabled);
  EXPECT_FALSE(window.put_in_force[0].names);
  EXPECT_TRUE(questions.messages.empty());
  // The login before the dialog, the save after it.
  EXPECT_EQ(journal.Lines(), (std::vector<std::string>{"login: Administrator login accepted",
                                                       "settings: Settings saved"}));

  // A second SystemSetup on the same store proves that the values reached the file, not only
  // memory.
  SystemSetup reloaded(&store);
  reloaded.LoadSettings();
  EXPECT_EQ(reloaded.TraverseMaxPos, 12.5f);
  EXPECT_EQ(reloaded.MaxNumCoils, 5);
  EXPECT_EQ(reloaded.MaxTension, 80);
  // The grid headings went in as names M to Q before the dialog, and were saved with it.
  EXPECT_EQ(reloaded.ControlData.NameText(12), "Turns");
  EXPECT_EQ(reloaded.ControlData.NameText(16), "Move");
}

TEST_F(AdminAccessTest, SaveAndApplyAfterAdvancedPutsLimitsAndNamesInForceAtOnce) {
  window.system_admin = [this] {
    // Setting AdvancedApplied to 1 inside the dialog makes the names go into force together with
    // the limits in a single PutSettingsInForce.
    setup.AdvancedApplied = 1;
    return 1;
  };
  AdministerSettings(setup, questions, window, journal);
  ASSERT_EQ(window.put_in_force.size(), 1u);
  EXPECT_TRUE(window.put_in_force[0].limits);
  EXPECT_TRUE(window.put_in_force[0].names);
}

TEST_F(AdminAccessTest, HeadingsBecomeNamesMToQBeforeTheDialogOpens) {
  // A 150-character heading becomes name O cut to 99 characters, while names at 11 and 17, outside
  // M to Q, are left as they were.
  window.headings[2] = std::string(150, 'h');
  std::array<std::string, 5> seen;
  window.system_admin = [&] {
    for (std::size_t c = 0; c < 5; ++c) seen[c] = setup.ControlData.NameText(12 + c);
    return 0;
  };
  setup.ControlData.SetName(11, "L stays");
  setup.ControlData.SetName(17, "R stays");
  AdministerSettings(setup, questions, window, journal);
  EXPECT_EQ(seen, (std::array<std::string, 5>{"Turns", "Pitch", std::string(99, 'h'), "Per Layer",
                                              "Move"}));
  EXPECT_EQ(setup.ControlData.NameText(11), "L stays");
  EXPECT_EQ(setup.ControlData.NameText(17), "R stays");
}

TEST_F(AdminAccessTest, CancelSavesNothingButAppliedAssociationsTakeEffect) {
  const struct {
    std::int32_t advanced_applied;
    std::vector<std::string> calls;
  } cases[] = {
      {0, {"ShowSystemAdmin", "Repaint"}},
      {1, {"ShowSystemAdmin", "PutSettingsInForce", "Repaint"}},
  };
  for (const auto& c : cases) {
    window.calls.clear();
    window.put_in_force.clear();
    // c is captured by reference, and each case changes a name and the talk delay inside the
    // dialog and then returns 0, as Cancel does.
    window.system_admin = [&] {
      // "Advanced" applied (or not) a new set, then the administrator pressed "Cancel".
      setup.ControlData.SetName(5, "Go");
      setup.ComTalkDelay = 250;
      setup.AdvancedApplied = c.advanced_applied;
      return 0;
    };
    AdministerSettings(setup, questions, window, journal);
    EXPECT_EQ(window.calls, c.calls) << c.advanced_applied;
    if (c.advanced_applied) {
      ASSERT_EQ(window.put_in_force.size(), 1u);
      EXPECT_FALSE(window.put_in_force[0].limits);
      EXPECT_TRUE(window.put_in_force[0].names);
      EXPECT_EQ(setup.ControlData.NameText(5), "Go");
      EXPECT_EQ(setup.ControlData.NameText(12), "Turns");
    }
    // Cancel never writes the settings key, whether or not Advanced applied.
    EXPECT_FALSE(KeyExists());
  }
}

TEST_F(AdminAccessTest, AFailedSaveIsToldWithItsReason) {
  // With the store unreadable, Save and Apply fails, and the message carries setup.LastError(),
  // whose text includes "not a database".
  testing::WriteBytes(path, std::vector<std::uint8_t>(4096, 0xA5));
  AdminTypes({"0.00", "12.50", "5", "80"});
  AdministerSettings(setup, questions, window, journal);
  ASSERT_EQ(questions.messages.size(), 1u);
  EXPECT_NE(questions.messages[0].find("could not be saved"), std::string::npos);
  EXPECT_NE(questions.messages[0].find(setup.LastError()), std::string::npos);
  EXPECT_NE(questions.messages[0].find("not a database"), std::string::npos)
      << questions.messages[0];
  // The settings are in force for this run all the same.
  ASSERT_EQ(window.put_in_force.size(), 1u);
  EXPECT_TRUE(window.put_in_force[0].limits);
  EXPECT_EQ(setup.TraverseMaxPos, 12.5f);
  EXPECT_EQ(setup.MaxNumCoils, 5);
  // Nothing was saved, so the journal says nothing of a save.
  EXPECT_TRUE(journal.Events(journal::EventKind::Settings).empty());
}

// The result is (max - min) * 100 cut toward zero: 12.347 gives 1234 and 5 down to 2.5 gives -250.
// Infinite spans saturate to INT_MAX or INT_MIN, as does 3e8 * 100, and inf - inf gives 0.
TEST(TraverseSliderMaximumTest, SpanTimesHundredCutTowardZero) {
  const float inf = std::numeric_limits<float>::infinity();
  const struct {
    float min, max;
    int maximum;
  } cases[] = {
      {0.0f, 12.5f, 1250},  {3.0f, 3.0f, 0},       {0.0f, 12.347f, 1234},
      {0.003f, 0.0f, 0},    {5.0f, 2.5f, -250},    {0.0f, inf, INT_MAX},
      {inf, 0.0f, INT_MIN}, {0.0f, 3e8f, INT_MAX}, {inf, inf, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TraverseSliderMaximum(c.min, c.max), c.maximum) << c.min << " .. " << c.max;
  }
}

// A negative limit gives 0, and any limit above RECIPE_CAPACITY, INT32_MAX included, gives the
// capacity.
TEST(CoilNumberCountTest, HeldBetweenNoneAndTheRecipesCapacity) {
  const struct {
    std::int32_t limit;
    int count;
  } cases[] = {{0, 0},
               {5, 5},
               {-3, 0},
               {RECIPE_CAPACITY, RECIPE_CAPACITY},
               {RECIPE_CAPACITY + 1, RECIPE_CAPACITY},
               {INT32_MAX, RECIPE_CAPACITY}};
  for (const auto& c : cases) EXPECT_EQ(CoilNumberCount(c.limit), c.count) << c.limit;
}

}  // namespace
}  // namespace windrel
