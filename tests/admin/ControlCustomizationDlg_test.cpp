/*
 * Drives the control-customization dialog through a fixture that fills a ControlDataRecord with
 * default names and a register set that passes the dialog's check, keeps a copy of it, and opens
 * the dialog on the record and a 250 ms talk delay. Tests work the dialog's fields and buttons,
 * then compare the record byte for byte with the copy and read the delay to see whether Apply,
 * Cancel, Import or Export reached them. File dialogs, messages and the touch keyboard are
 * answered by ScriptedQuestions, and a recording journal lets each test check which actions were
 * logged.
 */
#include "ControlCustomizationDlg.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cstring>

#include "AdministratorQuestions.h"
#include "DialogDriving.h"
#include "ExportFile.h"
#include "RecordingJournal.h"
#include "ScriptedQuestions.h"
#include "TempDir.h"

namespace windrel {
namespace {

using testing::Find;
using testing::ScriptedQuestions;
using testing::Tap;

// A set that passes the check: the queue 02.10..02.29, the integer list 03.10..03.13.
std::array<std::string, ASSOCIATION_COUNT> GoodAddresses() {
  std::array<std::string, ASSOCIATION_COUNT> addresses;
  for (std::size_t i = 0; i < ASSOCIATION_COUNT; ++i) {
    // Slot i gets "01." plus i padded to two digits: i = 3 gives "01.03" and i = 12 gives "01.12".
    // The four list and queue slots are then overwritten.
    addresses[i] = (i < 10 ? "01.0" : "01.") + std::to_string(i);
  }
  addresses[SLOT_INTEGER_LIST_START] = "03.10";
  addresses[SLOT_INTEGER_LIST_END] = "03.13";
  addresses[SLOT_QUEUE_START] = "02.10";
  addresses[SLOT_QUEUE_END] = "02.29";
  return addresses;
}

class ControlCustomizationDlgTest : public ::testing::Test {
 protected:
  void TearDown() override { testing::ExpectOnlyAdministratorQuestions(questions); }

  void SetUp() override {
    SetDefaultNames(data);
    const auto addresses = GoodAddresses();
    for (std::size_t i = 0; i < ASSOCIATION_COUNT; ++i) data.SetRegister(i, addresses[i]);
    // A marker that ApplyTakesEveryFieldAndKeepsAnUntouchedDelay expects to find as it was after
    // Apply.
    data.SetRegister(30, "unused slot");
    // Taken after every write and before Open, so Unchanged() holds only while nothing the dialog
    // does has reached the record.
    original = data;
    dialog.Open(&data, &talk_delay);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
  }

  QLineEdit* Name(std::size_t k) {
    // Name fields are found by a letter and a colon: k = 0 looks up "A:", k = 5 looks up "F:" and
    // k = 20 looks up "U:".
    return Find<QLineEdit>(&dialog, QString(QChar('A' + static_cast<char>(k))) + ":");
  }
  QLineEdit* Address(std::size_t slot) {
    // Address fields are found by their trimmed label; slot 3 is the one
    // ALongerStoredAddressIsShownWholeAndRefused finds as "4:".
    return Find<QLineEdit>(&dialog, QString(ASSOCIATION_LABELS[slot]).trimmed());
  }
  QComboBox* TalkDelayList() { return Find<QComboBox>(&dialog, "Talk Delay (ms):"); }
  void Press(const char* caption) {
    QPushButton* button = Find<QPushButton>(&dialog, caption);
    ASSERT_NE(button, nullptr);
    button->click();
  }
  // Compares every byte of the record, so a write to any field, even one that no test reads, makes
  // it false.
  bool Unchanged() { return std::memcmp(&data, &original, sizeof data) == 0; }

  ControlDataRecord data{};
  ControlDataRecord original{};
  std::int32_t talk_delay = 250;
  ScriptedQuestions questions;
  testing::RecordingJournal journal;
  CControlCustomizationDlg dialog{questions, journal};
  testing::TempDir dir;
};

TEST_F(ControlCustomizationDlgTest, OpensWithTheRecordTheHelpAndTheTalkDelay) {
  EXPECT_EQ(dialog.windowTitle(), "Control Customization");
  for (std::size_t k = 0; k < NAME_COUNT; ++k) {
    EXPECT_EQ(Name(k)->text().toStdString(), DEFAULT_CONTROL_NAMES[k]);
  }
  const auto addresses = GoodAddresses();
  for (std::size_t i = 0; i < ASSOCIATION_COUNT; ++i) {
    EXPECT_EQ(Address(i)->text().toStdString(), addresses[i]) << ASSOCIATION_LABELS[i];
    // Controls 9, 10, 19 and 20 are shown but not the administrator's to change.
    EXPECT_EQ(Address(i)->isEnabled(), IsCheckedSlot(i)) << ASSOCIATION_LABELS[i];
  }
  auto* help = Find<QComboBox>(&dialog, "Help");
  // The help list is pinned at 95 lines and opens on its first line, the warning.
  ASSERT_EQ(help->count(), 95);
  EXPECT_EQ(help->currentIndex(), 0);
  EXPECT_TRUE(help->currentText().startsWith("WARNING: Do not change"));
  // The delay list's index equals its value in ms. Its 2001 entries run from 0 to 2000, so the
  // stored 250 selects index 250.
  ASSERT_EQ(TalkDelayList()->count(), 2001);
  EXPECT_EQ(TalkDelayList()->itemText(2000), "2000");
  EXPECT_EQ(TalkDelayList()->currentText(), "250");
  EXPECT_EQ(dialog.Applied(), 0);
}

TEST_F(ControlCustomizationDlgTest, CancelAfterChangesLeavesTheRecordAndTheDelay) {
  Name(5)->setText("Go");
  Address(0)->setText("09.99");
  TalkDelayList()->setCurrentIndex(40);
  // Cancel drops the typed name, the typed address and delay index 40 alike.
  Press("Cancel");
  EXPECT_EQ(dialog.Applied(), 0);
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_TRUE(Unchanged());
  EXPECT_EQ(talk_delay, 250);
}

TEST_F(ControlCustomizationDlgTest, ApplyTakesEveryFieldAndKeepsAnUntouchedDelay) {
  Name(5)->setText("Go");
  Name(20)->setText(QString(100, 'n'));
  Address(8)->setText("");  // disabled, so not checked, but copied
  // 03.90..04.09 crosses into the next group and still counts 20 registers, as 02.10..02.29 does,
  // so the set is accepted.
  Address(SLOT_QUEUE_START)->setText("03.90");
  Address(SLOT_QUEUE_END)->setText("04.09");
  Press("Apply Settings");
  EXPECT_EQ(dialog.Applied(), 1);
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_TRUE(questions.messages.empty());
  EXPECT_EQ(data.NameText(5), "Go");
  // The 100-character name is stored cut to 99 characters.
  EXPECT_EQ(data.NameText(20), std::string(99, 'n'));
  EXPECT_EQ(data.RegisterText(8), "");
  EXPECT_EQ(data.RegisterText(SLOT_QUEUE_END), "04.09");
  EXPECT_EQ(data.RegisterText(30), "unused slot");
  EXPECT_EQ(talk_delay, 250);
  // A successful Apply writes exactly one journal line.
  EXPECT_EQ(journal.Lines(), std::vector<std::string>{"associations: Associations applied"});
}

TEST_F(ControlCustomizationDlgTest, RefusedSetShowsTheMessageAndKeepsEverything) {
  const struct {
    std::size_t slot;
    const char* text;
    const char* message;
  } cases[] = {
      {7, "", ASSOCIATION_REFUSAL},                            // control 8 must be filled
      {SLOT_QUEUE_END, "02.30", ASSOCIATION_REFUSAL},          // 21 registers
      {0, "1.5", ASSOCIATION_REFUSAL},                         // four characters
      {SLOT_INTEGER_LIST_END, "03.09", INTEGER_LIST_REFUSAL},  // ends before 14-A, 03.10
  };
  // Each case changes one field of an otherwise good set and restores it at the end, so each
  // refusal comes from that field alone. Delay index 999 shows that a refused Apply does not take
  // the chosen delay either.
  for (const auto& c : cases) {
    questions.messages.clear();
    const QString before = Address(c.slot)->text();
    Address(c.slot)->setText(c.text);
    TalkDelayList()->setCurrentIndex(999);
    Press("Apply Settings");
    // Each refusal gives one message. The dialog stays open, with the refused text still in the
    // field.
    ASSERT_EQ(questions.messages.size(), 1u) << c.text;
    EXPECT_EQ(questions.messages[0], c.message);
    EXPECT_TRUE(dialog.isVisible()) << c.text;
    EXPECT_EQ(dialog.Applied(), 0);
    EXPECT_EQ(Address(c.slot)->text(), c.text);
    EXPECT_TRUE(Unchanged()) << c.text;
    EXPECT_EQ(talk_delay, 250);
    Address(c.slot)->setText(before);
  }
  // No refused Apply logs anything.
  EXPECT_TRUE(journal.Lines().empty());
}

TEST_F(ControlCustomizationDlgTest, ADelayOutsideTheListSelectsNothingAndApplyingClampsIt) {
  // A stored delay outside 0..2000 matches no entry, so the list selects nothing (index -1). Apply
  // then stores the nearest end: 2500 becomes 2000 and -5 becomes 0.
  for (const auto& [stored, applied] :
       std::vector<std::pair<std::int32_t, std::int32_t>>{{2500, 2000}, {-5, 0}}) {
    talk_delay = stored;
    // A fresh dialog is needed because the fixture's dialog was opened with 250.
    CControlCustomizationDlg outside(questions, journal);
    outside.Open(&data, &talk_delay);
    EXPECT_EQ(Find<QComboBox>(&outside, "Talk Delay (ms):")->currentIndex(), -1);
    Find<QPushButton>(&outside, "Apply Settings")->click();
    EXPECT_EQ(outside.Applied(), 1);
    EXPECT_EQ(talk_delay, applied) << stored;
  }
}

TEST_F(ControlCustomizationDlgTest, ExportThenImportGivesBackTheSameFields) {
  const AssociationFields opened = dialog.Fields();
  const std::string file = dir.File("line3.dat");
  // The scripted save dialog answers with this path. The request it receives carries the proposed
  // file name and the filter.
  questions.savePaths = {file};
  Press("Export Settings");
  ASSERT_EQ(questions.saveRequests,
            (std::vector<std::string>{"KRMExport.dat|Binary Data File (*.dat)"}));
  // The export image size is pinned at 6104 bytes.
  EXPECT_EQ(testing::ReadBytes(file).size(), 6104u);
  EXPECT_TRUE(questions.messages.empty());

  // Every field and the delay are overwritten with junk, so the import has to bring each one back.
  for (std::size_t k = 0; k < NAME_COUNT; ++k) Name(k)->setText("changed");
  for (std::size_t i = 0; i < ASSOCIATION_COUNT; ++i) Address(i)->setText("xx.xx");
  TalkDelayList()->setCurrentIndex(7);
  questions.openPaths = {file};
  Press("Import Settings");
  EXPECT_EQ(questions.openRequests, (std::vector<std::string>{"Binary Data File (*.dat)"}));
  const AssociationFields imported = dialog.Fields();
  EXPECT_EQ(imported.Names, opened.Names);
  EXPECT_EQ(imported.Addresses, opened.Addresses);
  // The imported delay of 250 selects index 250.
  EXPECT_EQ(TalkDelayList()->currentIndex(), 250);
  // Nothing reaches the record until "Apply Settings".
  EXPECT_TRUE(Unchanged());
  // Exporting logs nothing; only the import appears in the journal, with its path.
  EXPECT_EQ(journal.Lines(),
            std::vector<std::string>{"associations: Associations imported from " + file});
}

// Export takes the fields as typed, without the check Apply makes, so "zz" and an unapplied delay
// of 1500 reach the file.
TEST_F(ControlCustomizationDlgTest, ExportWritesTheTypedFieldsEvenWhenTheyWouldBeRefused) {
  Address(SLOT_QUEUE_END)->setText("zz");
  Name(0)->setText("Spin");
  TalkDelayList()->setCurrentIndex(1500);
  questions.savePaths = {dir.File("typed.dat")};
  Press("Export Settings");
  const auto bytes = testing::ReadBytes(dir.File("typed.dat"));
  const AssociationFields written = ParseExportImage(bytes);
  EXPECT_EQ(written.Addresses[SLOT_QUEUE_END], "zz");
  EXPECT_EQ(written.Names[0], "Spin");
  EXPECT_EQ(written.TalkDelay, 1500);
}

TEST_F(ControlCustomizationDlgTest, ImportFollowedByCancelChangesNothing) {
  AssociationFields other = dialog.Fields();
  other.Names[5] = "Start Winding";
  other.Addresses[SLOT_QUEUE_START] = "05.00";
  other.Addresses[SLOT_QUEUE_END] = "05.19";
  other.TalkDelay = 40;
  // The file is built by WriteExportFile instead of by the dialog, so the import is checked
  // against an image written independently.
  const Status written = WriteExportFile(dir.File("other.dat"), other);
  ASSERT_TRUE(written) << written.Reason();
  questions.openPaths = {dir.File("other.dat")};
  Press("Import Settings");
  EXPECT_EQ(Name(5)->text(), "Start Winding");
  // Import sets the delay list to the file's 40. Cancel then discards it along with the imported
  // names and addresses.
  EXPECT_EQ(TalkDelayList()->currentIndex(), 40);
  Press("Cancel");
  EXPECT_TRUE(Unchanged());
  EXPECT_EQ(talk_delay, 250);
  EXPECT_EQ(dialog.Applied(), 0);
}

TEST_F(ControlCustomizationDlgTest, FilesThatCannotBeOpenedAreToldByDirection) {
  // A path inside a folder that does not exist cannot be opened for writing. The message carries
  // the path in its reason, so "missing-folder" appears in it.
  questions.savePaths = {dir.File("missing-folder/out.dat")};
  Press("Export Settings");
  questions.openPaths = {dir.File("absent.dat")};
  Press("Import Settings");
  ASSERT_EQ(questions.messages.size(), 2u);
  EXPECT_TRUE(
      questions.messages[0].starts_with("Sorry, could not open the specified file for writing."));
  EXPECT_NE(questions.messages[0].find("missing-folder"), std::string::npos)
      << questions.messages[0];
  EXPECT_TRUE(
      questions.messages[1].starts_with("Sorry, could not open the specified file for reading."));
  // The failed import left the fields as they opened.
  EXPECT_EQ(Name(0)->text().toStdString(), DEFAULT_CONTROL_NAMES[0]);

  // Cancelled file dialogs do nothing at all.
  Press("Export Settings");
  Press("Import Settings");
  // The first presses used up both path lists, so these file dialogs return no file and add no
  // message.
  EXPECT_EQ(questions.messages.size(), 2u);
  EXPECT_TRUE(dialog.isVisible());
  // A file that was not read imported nothing.
  EXPECT_TRUE(journal.Lines().empty());
}

TEST_F(ControlCustomizationDlgTest, ALongerStoredAddressIsShownWholeAndRefused) {
  // Six characters, more than the five the keyboard allows for an address. The dialog still shows
  // the value whole and refuses it on Apply.
  data.SetRegister(3, "100.00");
  CControlCustomizationDlg stored(questions, journal);
  stored.Open(&data, &talk_delay);
  EXPECT_EQ(Find<QLineEdit>(&stored, "4:")->text(), "100.00");
  Find<QPushButton>(&stored, "Apply Settings")->click();
  EXPECT_EQ(stored.Applied(), 0);
  EXPECT_EQ(questions.messages.size(), 1u);
}

TEST_F(ControlCustomizationDlgTest, TouchingAFieldAsksTheKeyboard) {
  // Answers are taken in order, one for each keyboard opened.
  questions.keyboardAnswers = {"Spin Speed", "04.44"};
  Tap(Name(0));
  Tap(Address(SLOT_INTEGER_LIST_START));
  ASSERT_EQ(questions.keyboardRequests.size(), 2u);
  // The keyboard starts from the field's current text. It allows up to 100 characters for a name
  // and 5 for an address, and its prompt names the slot's label.
  EXPECT_EQ(questions.keyboardRequests[0].initial, "Speed (RPM): ");
  EXPECT_EQ(questions.keyboardRequests[0].maxLength, 100);
  EXPECT_EQ(questions.keyboardRequests[1].initial, "03.10");
  EXPECT_EQ(questions.keyboardRequests[1].maxLength, 5);
  EXPECT_NE(questions.keyboardRequests[1].prompt.find("14-A (Integer List Start)"),
            std::string::npos);
  EXPECT_EQ(Name(0)->text(), "Spin Speed");
  EXPECT_EQ(Address(SLOT_INTEGER_LIST_START)->text(), "04.44");
  // A disabled field takes no touch.
  Tap(Address(8));
  // Slot 8 is disabled, so tapping it makes no keyboard request.
  EXPECT_EQ(questions.keyboardRequests.size(), 2u);
}

}  // namespace
}  // namespace windrel
