/*
 * Drives the operators dialog on a temporary registry store. Operators are added, given roles and
 * PINs, and removed through the dialog's buttons, with names and PINs typed on the scripted touch
 * keyboard. The table and role list are looked up once, when the fixture is built. Rows() renders
 * each table row as its three column texts, so a whole list can be compared at once. Journal
 * events and refusal messages are checked in order.
 */
#include "OperatorsDlg.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>
#include <QTableWidget>

#include "AdministratorQuestions.h"
#include "DialogDriving.h"
#include "OperatorStore.h"
#include "RecordingJournal.h"
#include "RegistryStore.h"
#include "ScriptedQuestions.h"
#include "TempDir.h"

namespace windrel {
namespace {

using testing::Find;

class OperatorsDlgTest : public ::testing::Test {
 protected:
  void TearDown() override { testing::ExpectOnlyAdministratorQuestions(questions); }

  void Press(const char* caption) {
    QPushButton* button = Find<QPushButton>(&dialog, caption);
    ASSERT_NE(button, nullptr) << caption;
    button->click();
  }
  QStringList Rows() {
    QStringList rows;
    // Each row reads as name, role and the third column, for example "ANNA setter no".
    for (int row = 0; row < list->rowCount(); ++row) {
      rows << list->item(row, 0)->text() + " " + list->item(row, 1)->text() + " " +
                  list->item(row, 2)->text();
    }
    return rows;
  }

  testing::TempDir dir;
  RegistryStore store{dir.File("registry.db")};
  testing::ScriptedQuestions questions;
  testing::RecordingJournal journal;
  COperatorsDlg dialog{store, questions, journal};
  // Both are looked up right after the dialog is built; the first test asserts that both were
  // found.
  QTableWidget* list = Find<QTableWidget>(&dialog, "Operators");
  QComboBox* role = Find<QComboBox>(&dialog, "Role");
};

TEST_F(OperatorsDlgTest, AddsChangesAndRemovesByTouch) {
  ASSERT_NE(list, nullptr);
  ASSERT_NE(role, nullptr);
  EXPECT_EQ(dialog.windowTitle(), "Operators");
  role->setCurrentIndex(1);  // setter
  // Name, PIN and PIN confirmation, in the order the keyboard opens. Only the PIN request is
  // checked as masked.
  questions.keyboardAnswers = {"ANNA", "2580", "2580"};
  Press("Add Operator");
  EXPECT_EQ(Rows(), QStringList{"ANNA setter no"});
  ASSERT_EQ(questions.keyboardRequests.size(), 3u);
  EXPECT_TRUE(questions.keyboardRequests[1].masked);
  EXPECT_TRUE(questions.messages.empty());

  list->setCurrentCell(0, 0);
  // Index 2 is engineer, as the row shows after Set Role.
  role->setCurrentIndex(2);
  Press("Set Role");
  EXPECT_EQ(Rows(), QStringList{"ANNA engineer no"});

  questions.keyboardAnswers = {"97531", "97531"};
  Press("Set PIN");
  std::optional<operators::OperatorRecord> found;
  // The new PIN finds the operator in the store, still an engineer.
  ASSERT_TRUE(operators::OperatorByPin(store, "97531", found));
  ASSERT_TRUE(found);
  EXPECT_EQ(found->role, operators::Role::Engineer);

  Press("Remove");
  EXPECT_TRUE(Rows().isEmpty());
  std::vector<std::string> texts;
  for (const journal::Event& event : journal.Of<journal::Event>()) texts.push_back(event.text);
  const std::vector<std::string> expected = {
      "Operator ANNA added as setter", "Operator ANNA is now engineer",
      "Operator ANNA has a new PIN", "Operator ANNA removed"};
  EXPECT_EQ(texts, expected);
}

TEST_F(OperatorsDlgTest, RefusalsAreToldAndChangeNothing) {
  // In order: PINs that differ, a PIN that is too short, a name with a leading space, and Remove
  // with no row chosen. Each is refused with its own message.
  questions.keyboardAnswers = {"ANNA", "2580", "2581"};
  Press("Add Operator");
  questions.keyboardAnswers = {"ANNA", "25"};
  Press("Add Operator");
  questions.keyboardAnswers = {" ANNA", "2580"};
  Press("Add Operator");
  Press("Remove");  // nothing chosen
  const std::vector<std::string> expected = {
      "The two PINs typed differ; nothing was changed.", "a PIN is 4 to 12 digits, nothing else",
      "the operator's name \" ANNA\" begins or ends with a space",
      "Choose an operator in the list first."};
  EXPECT_EQ(questions.messages, expected);
  EXPECT_TRUE(Rows().isEmpty());
  // No refusal reaches the journal.
  EXPECT_TRUE(journal.Entries().empty());
}

}  // namespace
}  // namespace windrel
