/*
 * Exercises the System Admin dialog on screen, built over a SystemSetup filled with known limits,
 * switches, port and coil path, together with scripted questions and a recording journal. Tests
 * read each field as shown, tap limit fields to check the keyboard request each one makes, and
 * press Save and Apply with refused and with good values. They also close the dialog by Cancel,
 * Escape and Return, and run the Advanced customization. Modal runs hand WhenModal a function that
 * acts on the dialog while ShowSystemAdmin runs it, and ShowSystemAdmin's result, 1 after a save
 * and 0 otherwise, is compared. TearDown fails any test that asked something outside the
 * administrator's questions.
 */
#include "SystemAdminDlg.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "AdministratorQuestions.h"
#include "ControlCustomizationDlg.h"
#include "DialogDriving.h"
#include "RecordingJournal.h"
#include "RegistryStore.h"
#include "ScriptedQuestions.h"
#include "SystemSetup.h"
#include "TempDir.h"

namespace windrel {
namespace {

using testing::Find;
using testing::ScriptedQuestions;
using testing::Tap;
using testing::WhenModal;

// The limit fields are found by their captions, in the order the tests index them: 0 minimum, 1
// maximum, 2 coils, 3 tension.
const char* const LIMIT_NAMES[] = {"Min. Position (Inches):", "Max. Position (Inches):",
                                   "Max. Number Of Coils:", "Max. Wire Tension (PSI):"};

class SystemAdminDlgTest : public ::testing::Test {
 protected:
  // Runs after every test, so an unexpected question fails the test even when its own checks
  // passed.
  void TearDown() override { testing::ExpectOnlyAdministratorQuestions(questions); }

  void SetUp() override {
    setup.TraverseMinPos = 0.5f;
    // 12.345 is chosen to show the two-decimal display, which turns it into 12.35.
    setup.TraverseMaxPos = 12.345f;
    setup.MaxNumCoils = 5;
    setup.MaxTension = 80;
    setup.DebugState = 1;
    setup.MultithreadState = 0;
    // Port 3 picks the third of the four COM entries, index 2.
    setup.ComPortSetting = 3;
    ASSERT_TRUE(setup.SetSaveCoilPath("/srv/coils/"));
  }

  // The dialog shown and active, as the administrator sees it.
  std::unique_ptr<CSystemAdminDlg> Open() {
    auto dialog = std::make_unique<CSystemAdminDlg>(setup, questions, journal);
    dialog->show();
    // Waits until the window is active before any test taps a field. A window that never becomes
    // active is recorded as a failure, but the dialog is still returned.
    EXPECT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    return dialog;
  }

  QLineEdit* Limit(QWidget* dialog, std::size_t i) {
    return Find<QLineEdit>(dialog, LIMIT_NAMES[i]);
  }
  QString Information(QWidget* dialog) { return Find<QLineEdit>(dialog, "Information")->text(); }
  void Press(QWidget* dialog, const char* caption) {
    QPushButton* button = Find<QPushButton>(dialog, caption);
    // ASSERT in a void helper returns only from the helper, but the test is still marked failed.
    ASSERT_NE(button, nullptr);
    button->click();
  }

  testing::TempDir dir;
  RegistryStore store{dir.File("registry.db")};
  SystemSetup setup{&store};
  ScriptedQuestions questions;
  testing::RecordingJournal journal;
};

TEST_F(SystemAdminDlgTest, OpensWithTheLiveSettings) {
  auto dialog = Open();
  EXPECT_EQ(dialog->windowTitle(), "System Admin");
  EXPECT_EQ(Information(dialog.get()),
            "The software must be restarted for changes to take effect.");
  // Limits are shown in the record's formats: floats with two decimals, integers plain.
  const char* shown[] = {"0.50", "12.35", "5", "80"};
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(Limit(dialog.get(), i)->text(), shown[i]);
  auto* path = Find<QLineEdit>(dialog.get(), "File Path For Saved Coils");
  EXPECT_EQ(path->text(), "/srv/coils/");
  EXPECT_TRUE(path->isReadOnly());
  auto* port = Find<QComboBox>(dialog.get(), "Com Port");
  // The list holds COM1 to COM4, and the record's port 3 selects COM3.
  ASSERT_EQ(port->count(), 4);
  EXPECT_EQ(port->itemText(0), "COM1");
  EXPECT_EQ(port->itemText(3), "COM4");
  EXPECT_EQ(port->currentText(), "COM3");
  EXPECT_TRUE(Find<QCheckBox>(dialog.get(), "Enable Debugger")->isChecked());
  EXPECT_FALSE(Find<QCheckBox>(dialog.get(), "Use Multithreading")->isChecked());
  for (const char* caption : {"Advanced", "Cancel", "Save and Apply"}) {
    auto* button = Find<QPushButton>(dialog.get(), caption);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->accessibleName(), caption);
  }
  // Opening opens no keyboard.
  QCoreApplication::processEvents();
  // Once pending events have run, there is still no keyboard request: showing the dialog and
  // giving it focus does not count as a touch.
  EXPECT_TRUE(questions.keyboardRequests.empty());

  // A port outside the list, here 7, leaves the combo with no current entry (index -1).
  setup.ComPortSetting = 7;
  CSystemAdminDlg unknown_port(setup, questions, journal);
  EXPECT_EQ(Find<QComboBox>(&unknown_port, "Com Port")->currentIndex(), -1);
}

TEST_F(SystemAdminDlgTest, TouchingALimitFieldAsksTheKeyboard) {
  auto dialog = Open();
  // Each limit field asks the keyboard with its own prompt, a mode number and the field's shown
  // text as the initial value. Traverse positions use mode 9 and the whole-number limits mode 1.
  const struct {
    const char* prompt;
    int mode;
    const char* initial;
    const char* typed;
  } cases[] = {
      {"Enter the minimum allowable traverse position.", 9, "0.50", "1.25"},
      {"Enter the maximum allowable traverse position.", 9, "12.35", "20"},
      {"Enter the maximum number of coils this system can handle.", 1, "5", "12"},
      {"Enter maximum allowable wire tension.", 1, "80", "95"},
  };
  for (std::size_t i = 0; i < 4; ++i) {
    const auto& c = cases[i];
    questions.keyboardRequests.clear();
    // One scripted answer per touch, and the answered text goes straight into the field.
    questions.keyboardAnswers = {c.typed};
    Tap(Limit(dialog.get(), i));
    ASSERT_EQ(questions.keyboardRequests.size(), 1u) << c.prompt;
    EXPECT_EQ(questions.keyboardRequests[0].prompt, c.prompt);
    EXPECT_EQ(questions.keyboardRequests[0].mode, c.mode) << c.prompt;
    EXPECT_EQ(questions.keyboardRequests[0].initial, c.initial) << c.prompt;
    EXPECT_EQ(Limit(dialog.get(), i)->text(), c.typed);
    // The field must not keep focus after the keyboard closes; the next touch on it is then seen
    // as a new one, as checked below.
    EXPECT_FALSE(Limit(dialog.get(), i)->hasFocus()) << c.prompt;
  }
  // A second touch is noticed again; a cancelled keyboard leaves the field as it was.
  questions.keyboardRequests.clear();
  // No answer is scripted this time, so the keyboard returns empty text, which counts as cancelled
  // and leaves 1.25 in place.
  Tap(Limit(dialog.get(), 0));
  EXPECT_EQ(questions.keyboardRequests.size(), 1u);
  EXPECT_EQ(Limit(dialog.get(), 0)->text(), "1.25");
  // The record changes only on "Save and Apply".
  EXPECT_EQ(setup.TraverseMinPos, 0.5f);
}

TEST_F(SystemAdminDlgTest, RefusedSaveIsToldOnTheInformationLineWithTheSound) {
  auto dialog = Open();
  Limit(dialog.get(), 0)->setText("0.00");
  Limit(dialog.get(), 1)->setText("7.25");
  // An emptied coil field is refused. Fields are taken in order, so the two traverse values before
  // it are already written into the record when the save stops.
  Limit(dialog.get(), 2)->setText("");
  Press(dialog.get(), "Save and Apply");
  EXPECT_EQ(Information(dialog.get()), "***All Fields Must Contain Legitimate Values.***");
  // A refusal beeps once, and the dialog stays open on the refusal message.
  EXPECT_EQ(questions.beeps, 1);
  EXPECT_TRUE(dialog->isVisible());
  // The traverse limits before the empty field are in force already.
  EXPECT_EQ(setup.TraverseMinPos, 0.0f);
  EXPECT_EQ(setup.TraverseMaxPos, 7.25f);
  EXPECT_EQ(setup.MaxNumCoils, 5);

  // A minimum of -1 is refused too, and each refusal adds one more beep.
  Limit(dialog.get(), 0)->setText("-1");
  Press(dialog.get(), "Save and Apply");
  EXPECT_EQ(questions.beeps, 2);
  EXPECT_TRUE(dialog->isVisible());
}

TEST_F(SystemAdminDlgTest, SaveAndApplyTakesTheFieldsAndCloses) {
  // The function runs once the modal dialog is up inside ShowSystemAdmin below; it edits every
  // field and then saves.
  WhenModal<CSystemAdminDlg>([this](CSystemAdminDlg* dialog) {
    Limit(dialog, 0)->setText("0.00");
    Limit(dialog, 1)->setText("12.50");
    Limit(dialog, 2)->setText("6");
    Limit(dialog, 3)->setText("120");
    Find<QCheckBox>(dialog, "Enable Debugger")->setChecked(false);
    Find<QCheckBox>(dialog, "Use Multithreading")->setChecked(true);
    // Index 1 is COM2, stored as port 2: the stored port is the index plus one.
    Find<QComboBox>(dialog, "Com Port")->setCurrentIndex(1);
    Press(dialog, "Save and Apply");
  });
  EXPECT_EQ(ShowSystemAdmin(setup, questions, journal, nullptr), 1);
  EXPECT_EQ(setup.TraverseMaxPos, 12.5f);
  EXPECT_EQ(setup.MaxNumCoils, 6);
  EXPECT_EQ(setup.MaxTension, 120);
  EXPECT_EQ(setup.DebugState, 0);
  EXPECT_EQ(setup.MultithreadState, 1);
  EXPECT_EQ(setup.ComPortSetting, 2);
  EXPECT_EQ(questions.beeps, 0);
}

TEST_F(SystemAdminDlgTest, CancelAndEscapeCloseWithZero) {
  WhenModal<CSystemAdminDlg>([this](CSystemAdminDlg* dialog) { Press(dialog, "Cancel"); });
  EXPECT_EQ(ShowSystemAdmin(setup, questions, journal, nullptr), 0);
  WhenModal<CSystemAdminDlg>(
      [](CSystemAdminDlg* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
  EXPECT_EQ(ShowSystemAdmin(setup, questions, journal, nullptr), 0);
  // Enter does not pass the checks by the back door.
  WhenModal<CSystemAdminDlg>([this](CSystemAdminDlg* dialog) {
    // Return with a refused value must not close the dialog as accepted. It stays open until
    // Cancel, and the record keeps the minimum of 0.5.
    Limit(dialog, 0)->setText("-1");
    QTest::keyClick(dialog, Qt::Key_Return);
    EXPECT_TRUE(dialog->isVisible());
    Press(dialog, "Cancel");
  });
  EXPECT_EQ(ShowSystemAdmin(setup, questions, journal, nullptr), 0);
  EXPECT_EQ(setup.TraverseMinPos, 0.5f);
}

TEST_F(SystemAdminDlgTest, AdvancedSetsTheFlagsFromTheCustomizationResult) {
  // Control 5 gets a name first, so the cancelled customization can be shown not to rename it.
  setup.ControlData.SetName(5, "Cycle Start");
  auto dialog = Open();
  // Cancelled: nothing applied.
  WhenModal<CControlCustomizationDlg>([this](CControlCustomizationDlg* associations) {
    // Types a new name into the F: field and then cancels, so the typed name must not reach the
    // record.
    Find<QLineEdit>(associations, "F:")->setText("Go");
    Press(associations, "Cancel");
  });
  // AdvancedApplied is set to 1 first, so the cancelled run can be seen to clear it to 0.
  setup.AdvancedApplied = 1;
  Press(dialog.get(), "Advanced");
  EXPECT_EQ(setup.AdvancedApplied, 0);
  EXPECT_EQ(setup.ControlDataLoaded, 0);
  EXPECT_EQ(setup.ControlData.NameText(5), "Cycle Start");
  EXPECT_TRUE(dialog->isVisible());
}

}  // namespace
}  // namespace windrel
