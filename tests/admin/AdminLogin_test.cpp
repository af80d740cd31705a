// The whole way in, with the real dialogs: logo clicks, password, System Admin, "Advanced".
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "AdminAccess.h"
#include "AdministratorQuestions.h"
#include "ControlCustomizationDlg.h"
#include "DialogDriving.h"
#include "RecordingJournal.h"
#include "RecordingWindow.h"
#include "RegistryKeys.h"
#include "RegistryStore.h"
#include "ScriptedQuestions.h"
#include "SystemAdminDlg.h"
#include "SystemSetup.h"
#include "TempDir.h"

namespace windrel {
namespace {

using testing::Find;
using testing::ScriptedQuestions;
using testing::Tap;
using testing::WhenModal;

void Press(QWidget* dialog, const char* caption) {
  QPushButton* button = Find<QPushButton>(dialog, caption);
  // A missing caption fails the test and returns from Press before any click.
  ASSERT_NE(button, nullptr);
  button->click();
}

class AdminLoginTest : public ::testing::Test {
 protected:
  void TearDown() override { testing::ExpectOnlyAdministratorQuestions(questions); }

  void SetUp() override {
    // A station that was never set up.
    setup.LoadSettings();
    SetDefaultNames(setup.ControlData);
    // The window's System Admin call opens the real dialog, so the test drives actual widgets.
    window.system_admin = [this] { return ShowSystemAdmin(setup, questions, journal, nullptr); };
  }

  void ClickLogoThreeTimes() {
    // Three clicks 250 ms apart form the run's first series, whose third click opens the password
    // prompt.
    for (int click = 0; click < 3; ++click, now += 250) access.OnLogoClicked();
  }

  bool KeyExists() {
    RegistryKey key;
    EXPECT_TRUE(store.OpenKey(SETTINGS_KEY, key));
    return key.IsOpen();
  }

  testing::TempDir dir;
  RegistryStore store{dir.File("registry.db")};
  ScriptedQuestions questions;
  testing::RecordingJournal journal;
  SystemSetup setup{&store, nullptr};
  testing::RecordingWindow window;
  std::uint32_t now = 77;
  AdminAccess access{setup, questions, window, journal, [this] { return now; }};
};

// Associations as the administrator types them by touch: the queue 02.10..02.29.
void TypeAssociations(CControlCustomizationDlg* associations, ScriptedQuestions& questions) {
  for (std::size_t i = 0; i < ASSOCIATION_COUNT; ++i) {
    if (!IsCheckedSlot(i)) continue;
    // Each checked slot i gets 01.0i below 10 or 01.i above, so slot 7 gets 01.07 and slot 12 gets
    // 01.12; the two list bounds and two queue bounds are overridden below.
    std::string address = (i < 10 ? "01.0" : "01.") + std::to_string(i);
    if (i == SLOT_INTEGER_LIST_START) address = "03.10";
    if (i == SLOT_INTEGER_LIST_END) address = "03.13";
    if (i == SLOT_QUEUE_START) address = "02.10";
    if (i == SLOT_QUEUE_END) address = "02.29";
    // Each tap opens the scripted keyboard, which answers with the one address queued just before
    // it.
    questions.keyboardAnswers = {address};
    Tap(Find<QLineEdit>(associations, QString(ASSOCIATION_LABELS[i]).trimmed()));
  }
  questions.keyboardAnswers = {"Go"};
  Tap(Find<QLineEdit>(associations, "F:"));
  // The talk-delay combo is set to index 250, and both tests later expect ComTalkDelay 250.
  Find<QComboBox>(associations, "Talk Delay (ms):")->setCurrentIndex(250);
}

TEST_F(AdminLoginTest, AdvancedAppliedThenCancelKeepsTheNewNamesAndDelayUnsaved) {
  questions.keyboardAnswers = {"trelmox"};
  WhenModal<CSystemAdminDlg>([this](CSystemAdminDlg* admin) {
    // The inner handler runs when Advanced opens the associations dialog, so the typing and Apply
    // Settings happen inside the Press on Advanced.
    WhenModal<CControlCustomizationDlg>([this](CControlCustomizationDlg* associations) {
      TypeAssociations(associations, questions);
      Press(associations, "Apply Settings");
    });
    Press(admin, "Advanced");
    EXPECT_EQ(setup.AdvancedApplied, 1);
    // Applying associations leaves System Admin open, so Cancel can still be pressed.
    EXPECT_TRUE(admin->isVisible());
    Press(admin, "Cancel");
  });
  // The handlers are set before the clicks that open the dialogs.
  ClickLogoThreeTimes();

  EXPECT_EQ(window.calls,
            (std::vector<std::string>{"ShowSystemAdmin", "PutSettingsInForce", "Repaint"}));
  ASSERT_EQ(window.put_in_force.size(), 1u);
  EXPECT_FALSE(window.put_in_force[0].limits);
  EXPECT_TRUE(window.put_in_force[0].names);
  EXPECT_EQ(setup.ControlData.NameText(5), "Go");
  EXPECT_EQ(setup.ControlData.RegisterText(SLOT_QUEUE_END), "02.29");
  EXPECT_EQ(setup.ComTalkDelay, 250);
  EXPECT_EQ(setup.ControlDataLoaded, 1);
  // The associations are in force for this run, but the settings key was never written.
  EXPECT_FALSE(KeyExists());
  EXPECT_TRUE(questions.messages.empty());
  // Applied, but nothing saved.
  EXPECT_EQ(journal.Lines(), (std::vector<std::string>{"login: Administrator login accepted",
                                                       "associations: Associations applied"}));
}

TEST_F(AdminLoginTest, ANewStationIsSetUpByTouchAndSaved) {
  questions.keyboardAnswers = {"trelmox"};
  WhenModal<CSystemAdminDlg>([this](CSystemAdminDlg* admin) {
    WhenModal<CControlCustomizationDlg>([this](CControlCustomizationDlg* associations) {
      TypeAssociations(associations, questions);
      Press(associations, "Apply Settings");
    });
    Press(admin, "Advanced");
    const char* limits[][2] = {{"Min. Position (Inches):", "0.00"},
                               {"Max. Position (Inches):", "12.50"},
                               {"Max. Number Of Coils:", "5"},
                               {"Max. Wire Tension (PSI):", "90"}};
    for (const auto& [name, typed] : limits) {
      questions.keyboardAnswers = {typed};
      Tap(Find<QLineEdit>(admin, name));
    }
    // Combo index 1 is saved as ComPortSetting 2, as the reload below checks.
    Find<QComboBox>(admin, "Com Port")->setCurrentIndex(1);
    Press(admin, "Save and Apply");
  });
  ClickLogoThreeTimes();

  ASSERT_EQ(window.put_in_force.size(), 1u);
  EXPECT_TRUE(window.put_in_force[0].limits);
  EXPECT_TRUE(window.put_in_force[0].controlsEnabled);
  EXPECT_TRUE(window.put_in_force[0].names);
  EXPECT_EQ(setup.MaxNumCoils, 5);
  EXPECT_EQ(setup.ComTalkDelay, 250);
  ASSERT_TRUE(questions.messages.empty()) << questions.messages[0];
  EXPECT_EQ(journal.Lines(), (std::vector<std::string>{"login: Administrator login accepted",
                                                       "associations: Associations applied",
                                                       "settings: Settings saved"}));

  // A fresh setup loading the store stands for the station's next start.
  SystemSetup next_start(&store);
  next_start.LoadSettings();
  EXPECT_EQ(next_start.SetupDone, 1);
  EXPECT_EQ(next_start.ControlDataLoaded, 1);
  EXPECT_EQ(next_start.TraverseMaxPos, 12.5f);
  EXPECT_EQ(next_start.MaxNumCoils, 5);
  EXPECT_EQ(next_start.MaxTension, 90);
  EXPECT_EQ(next_start.ComPortSetting, 2);
  EXPECT_EQ(next_start.ComTalkDelay, 250);
  EXPECT_EQ(next_start.ControlData.NameText(5), "Go");
  EXPECT_EQ(next_start.ControlData.RegisterText(SLOT_QUEUE_START), "02.10");
  EXPECT_EQ(next_start.ControlData.NameText(12), "Turns");
}

}  // namespace
}  // namespace windrel
