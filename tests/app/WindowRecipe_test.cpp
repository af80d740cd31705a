// The recipe in the operator window: rows, the coil set-up fields and the coil folder's recipes,
// each with the operator's answers scripted.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QtTest>
#include <filesystem>

#include "OperatorControls.h"
#include "RecipeFile.h"
#include "StationFixture.h"
#include "TempDir.h"
#include "TouchSpin.h"

using namespace windrel;
using windrel::testing::ReadBytes;
using windrel::testing::SettingsSeed;
using windrel::testing::Station;

namespace {

// Reads the cell's display text through the grid's model, so the checks see the formatted text the
// operator sees rather than the stored number.
QString Cell(const Station& station, int row, int column) {
  const auto* grid = station.Find<QTableView>(controls::RECIPE_GRID);
  return grid->model()->index(row, column).data().toString();
}

// Clicks the centre of the row's first cell, sending the click to the viewport because an item
// view takes its mouse events there.
void TapRow(const Station& station, int row) {
  auto* grid = station.Find<QTableView>(controls::RECIPE_GRID);
  const QPoint centre = grid->visualRect(grid->model()->index(row, 0)).center();
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, centre);
}

// The first tap selects the row, the second opens it.
void ActivateRow(const Station& station, int row) {
  TapRow(station, row);
  TapRow(station, row);
}

// Clicks the field itself; the set-up fields answer a click by asking for a value on the scripted
// keyboard.
void TapField(const Station& station, std::string_view key) {
  QTest::mouseClick(station.Find(key), Qt::LeftButton);
}

// Chooses a coil as the operator does, which loads it.
void ChooseCoil(const Station& station, const QString& name) {
  auto* list = station.Find<QComboBox>(controls::COIL_LIST);
  const int index = list->findText(name);
  // A name missing from the list fails here, before an index of -1 could be set.
  QVERIFY(index >= 0);
  list->setCurrentIndex(index);
  // Setting the index alone does not emit activated, which Qt sends only for a user's choice, so
  // the signal is emitted by hand to run the window's load as an operator's pick would.
  emit list->activated(index);
}

QString Selected(const Station& station) {
  return station.Find<QComboBox>(controls::COIL_LIST)->currentText();
}

// True in the state a changed recipe leaves: Set Direction is the way on, with Run Coil and every
// cycle button off until the direction is confirmed again.
bool RecipeChangedStepShown(const Station& station) {
  return station.Enabled(controls::SET_DIRECTION) && !station.Enabled(controls::RUN_COIL) &&
         !station.Enabled(controls::CYCLE_START) && !station.Enabled(controls::CYCLE_STOP) &&
         !station.Enabled(controls::CYCLE_RESUME);
}

}  // namespace

class WindowRecipeTest : public QObject {
  Q_OBJECT

 private slots:
  // Rows.

  void rowButtonsFollowTheGridRules() {
    Station station;
    CWinderDlg& window = station.Start();
    // Confirming the direction first enables Run Coil, so the next steps can show that a change
    // takes it away again.
    station.Press(controls::SET_DIRECTION);
    QVERIFY(station.Enabled(controls::RUN_COIL));

    // The window starts with one row, so Add Row gives two; the new row's pitch cell reads 0.0000,
    // with four decimals.
    station.Press(controls::ADD_ROW);
    QCOMPARE(window.Grid.RowCount(), 2);
    QCOMPARE(Cell(station, 1, 1), QStringLiteral("0.0000"));
    QVERIFY(RecipeChangedStepShown(station));

    // No row selected: nothing is deleted and the buttons stay.
    station.Press(controls::SET_DIRECTION);
    // With no row selected, Delete Row changes nothing, so the confirmed state and Run Coil stay.
    station.Press(controls::DELETE_ROW);
    QCOMPARE(window.Grid.RowCount(), 2);
    QVERIFY(station.Enabled(controls::RUN_COIL));

    window.Grid.SelectRow(1);
    // The selection is made through the grid, and the view's own selection model must agree, since
    // that is the selection Delete Row acts on.
    QCOMPARE(
        station.Find<QTableView>(controls::RECIPE_GRID)->selectionModel()->selectedRows().size(),
        1);
    station.Press(controls::DELETE_ROW);
    QCOMPARE(window.Grid.RowCount(), 1);
    QVERIFY(RecipeChangedStepShown(station));

    // The last row stays.
    window.Grid.SelectRow(0);
    // Deleting the only row is refused: the count stays at one even with that row selected.
    station.Press(controls::DELETE_ROW);
    QCOMPARE(window.Grid.RowCount(), 1);
  }

  void whileACycleRunsRowsStayAsTheyAre() {
    Station station;
    CWinderDlg& window = station.Start();
    // With RecipeEditable at 0, Add Row leaves one row and opening a row asks nothing, so the
    // queued answer is never used and the position cell keeps 0.0.
    window.Winding().State().RecipeEditable = 0;
    station.Press(controls::ADD_ROW);
    QCOMPARE(window.Grid.RowCount(), 1);
    station.questions.rowAnswers.push_back(RecipeRow{1, 2, 3, 4, 5});
    ActivateRow(station, 0);
    QVERIFY(station.questions.rowPrompts.empty());
    QCOMPARE(Cell(station, 0, 0), QStringLiteral("0.0"));
  }

  void aSecondTapOnTheSelectedRowOpensItsSetup() {
    Station station;
    CWinderDlg& window = station.Start();
    station.Press(controls::ADD_ROW);
    station.Press(controls::SET_DIRECTION);
    // Traced below: 12.34 shows as 12.3 in the position column, 0.01234 as 0.0123 in the pitch
    // column and 1.2345 as 1.235 in the last column.
    station.questions.rowAnswers.push_back(RecipeRow{12.34f, 0.01234f, 450, 80, 1.2345f});
    TapRow(station, 1);
    QVERIFY(station.questions.rowPrompts.empty());
    TapRow(station, 1);
    QCOMPARE(station.questions.rowPrompts,
             std::vector<std::string>{"Enter the values you want for this row."});
    // The cells are the working copy, in their columns' formats.
    QCOMPARE(Cell(station, 1, 0), QStringLiteral("12.3"));
    QCOMPARE(Cell(station, 1, 1), QStringLiteral("0.0123"));
    QCOMPARE(Cell(station, 1, 4), QStringLiteral("1.235"));
    // ReadRow returns 12.3, the value as displayed, not the 12.34 that was answered.
    QCOMPARE(window.Grid.ReadRow(1).Position, 12.3f);
    QVERIFY(RecipeChangedStepShown(station));

    // Cancelled: the row and the buttons stay as they were. The row is still selected, so one
    // tap opens it.
    station.Press(controls::SET_DIRECTION);
    // No row answer is left in the queue, so this prompt is cancelled; a count of two proves that
    // one tap on the still-selected row opened it.
    TapRow(station, 1);
    QCOMPARE(station.questions.rowPrompts.size(), std::size_t{2});
    QCOMPARE(Cell(station, 1, 0), QStringLiteral("12.3"));
    QVERIFY(station.Enabled(controls::RUN_COIL));
  }

  void setDirectionTakesTheCheckedDirection() {
    Station station;
    CWinderDlg& window = station.Start();
    // Top Going sets Direction to 1 and Top Coming sets it to 0; confirming enables Run Coil but
    // not Cycle Start.
    station.Find<QRadioButton>(controls::TOP_GOING)->setChecked(true);
    station.Press(controls::SET_DIRECTION);
    QCOMPARE(window.krmdata.Direction, 1);
    QVERIFY(station.Enabled(controls::RUN_COIL));
    QVERIFY(!station.Enabled(controls::CYCLE_START));
    station.Find<QRadioButton>(controls::TOP_COMING)->setChecked(true);
    station.Press(controls::SET_DIRECTION);
    QCOMPARE(window.krmdata.Direction, 0);
  }

  // The coil set-up fields.

  void numberOfLayersIsCheckedAgainstItsRange_data() {
    // Each row gives the typed text, the field's text afterwards, the stored layer count and
    // whether a range message appears; the field starts at 12, so a refused or cancelled entry
    // leaves 12.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("layers");
    QTest::addColumn<bool>("refused");
    QTest::newRow("largest") << "32000"
                             << "32000" << 32000 << false;
    // 32001 is one past the upper bound, so it is refused with a message and both the field and
    // the value keep 12.
    QTest::newRow("one too many") << "32001"
                                  << "12" << 12 << true;
    // 00007 fits the five-character limit and is read as 7.
    QTest::newRow("leading zeros") << "00007"
                                   << "7" << 7 << false;
    QTest::newRow("cancelled") << ""
                               << "12" << 12 << false;
  }

  void numberOfLayersIsCheckedAgainstItsRange() {
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(int, layers);
    QFETCH(bool, refused);
    Station station;
    CWinderDlg& window = station.Start();
    window.krmdata.NumberOfLayers = 12;
    // RefreshStatus puts the 12 into the field, which is why the prompt's initial text is 12.
    window.RefreshStatus();
    station.questions.keyboardAnswers.push_back(typed.toStdString());
    TapField(station, controls::NUMBER_OF_LAYERS);

    QCOMPARE(station.questions.keyboardRequests.size(), std::size_t{1});
    const KeyboardRequest& request = station.questions.keyboardRequests[0];
    QCOMPARE(request.prompt, std::string("Number Of Layers:"));
    QCOMPARE(request.initial, std::string("12"));
    // Digits only, limited to five characters, which is just long enough for 32000.
    QCOMPARE(request.mode, KB_DIGITS | KB_LIMIT);
    QCOMPARE(request.maxLength, 5);
    QCOMPARE(station.Find<QLineEdit>(controls::NUMBER_OF_LAYERS)->text(), shown);
    QCOMPARE(window.krmdata.NumberOfLayers, layers);
    QCOMPARE(station.questions.messages,
             refused ? std::vector<std::string>{"The entered value must be between 0 and 32000."}
                     : std::vector<std::string>{});
  }

  void homePositionIsCheckedAgainstTheTraverseLimits_data() {
    // The limit is seeded as 10 and the field starts at 0.000; every shown value carries three
    // decimals.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("refused");
    QTest::newRow("the maximum") << "10"
                                 << "10.000" << false;
    QTest::newRow("rounded to three decimals") << "2.34567"
                                               << "2.346" << false;
    // Just past the limit: refused with a message, and the field keeps its 0.000.
    QTest::newRow("beyond the maximum") << "10.0001"
                                        << "0.000" << true;
    QTest::newRow("the minimum") << "0"
                                 << "0.000" << false;
    // A lone point is accepted without a message and reads as 0.000.
    QTest::newRow("not a number") << "."
                                  << "0.000" << false;
  }

  void homePositionIsCheckedAgainstTheTraverseLimits() {
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(bool, refused);
    SettingsSeed seed;
    // The seeded traverse maximum sets both the range printed in the prompt and the upper bound
    // that is checked.
    seed.TraverseMaxPos = 10.0f;
    Station station(seed);
    CWinderDlg& window = station.Start();
    station.questions.keyboardAnswers.push_back(typed.toStdString());
    TapField(station, controls::HOME_POSITION);

    const KeyboardRequest& request = station.questions.keyboardRequests.at(0);
    QCOMPARE(request.prompt,
             std::string("Enter the Traverse Home Position:  RANGE [0.000 - 10.000]"));
    QCOMPARE(request.mode, KB_DIGITS | KB_POINT | KB_LIMIT);
    QCOMPARE(request.maxLength, 9);
    QCOMPARE(station.Find<QLineEdit>(controls::HOME_POSITION)->text(), shown);
    // The stored home position equals the shown text read back, so it is stored rounded, for
    // example 2.346 for 2.34567.
    QCOMPARE(window.krmdata.HomePosition, shown.toFloat());
    QCOMPARE(station.questions.messages,
             refused ? std::vector<std::string>{"The entered value must be between 0.000 and "
                                                "10.000."}
                     : std::vector<std::string>{});
  }

  void tensionStepsWrapAndBelongToTheSelectedCoil() {
    SettingsSeed seed;
    // MaxTension 3 makes the tension range 0 to 3, so the wrap shows after a few clicks.
    seed.MaxTension = 3;
    Station station(seed);
    CWinderDlg& window = station.Start();
    auto* spin = station.Find<TouchSpin>(controls::TENSION_SPIN);
    auto* tension = station.Find<QLineEdit>(controls::TENSION);
    auto* numbers = station.Find<QComboBox>(controls::COIL_NUMBER);

    // Coil #2: down from 0 wraps to the largest tension, then up past it wraps to 0.
    numbers->setCurrentIndex(1);
    // Index 1 is coil #2; tensions are kept per coil in krmdata.Tension, indexed from 0.
    emit numbers->activated(1);
    QTest::mouseClick(spin->DownButton(), Qt::LeftButton);
    QCOMPARE(tension->text(), QStringLiteral("3"));
    QCOMPARE(window.krmdata.Tension[1], 3);
    // Up from 3 wraps to 0; two more ups reach 2, while coil #1's tension stays 0.
    QTest::mouseClick(spin->UpButton(), Qt::LeftButton);
    QCOMPARE(tension->text(), QStringLiteral("0"));
    QTest::mouseClick(spin->UpButton(), Qt::LeftButton);
    QTest::mouseClick(spin->UpButton(), Qt::LeftButton);
    QCOMPARE(window.krmdata.Tension[1], 2);
    QCOMPARE(window.krmdata.Tension[0], 0);

    // Choosing another coil shows its own tension.
    numbers->setCurrentIndex(0);
    emit numbers->activated(0);
    QCOMPARE(tension->text(), QStringLiteral("0"));
    numbers->setCurrentIndex(1);
    emit numbers->activated(1);
    QCOMPARE(tension->text(), QStringLiteral("2"));
    // The arrow keys step it too.
    QTest::keyClick(tension, Qt::Key_Up);
    QCOMPARE(window.krmdata.Tension[1], 3);
  }

  // Save Coil.

  void saveCoilUnderANewName() {
    Station station;
    // An existing Beta gives the new name a neighbour to sort against.
    station.WriteRecipe("Beta", 8, 1);
    CWinderDlg& window = station.Start();
    window.krmdata.NumberOfLayers = 40;
    window.RefreshStatus();
    // The starting row plus one added makes the two rows the saved file must hold.
    station.Press(controls::ADD_ROW);
    station.questions.keyboardAnswers.push_back("alpha");
    station.Press(controls::SAVE_COIL);

    const KeyboardRequest& request = station.questions.keyboardRequests.at(0);
    QCOMPARE(request.prompt, std::string("Enter a file name to save as."));
    QCOMPARE(request.initial, std::string());
    // Digits and letters only, with no initial text because no coil is chosen.
    QCOMPARE(request.mode, KB_DIGITS | KB_LETTERS);
    // The first letter is made upper case; the entry takes its sorted place and is selected.
    QVERIFY(std::filesystem::exists(station.coils + "Alpha.krm"));
    QCOMPARE(window.CoilNames(), (std::vector<std::string>{"Alpha", "Beta"}));
    QCOMPARE(Selected(station), QStringLiteral("Alpha"));
    // No overwrite question is asked because no file by that name exists yet.
    QVERIFY(station.questions.yesNoQuestions.empty());
    CoilRecipe saved;
    QCOMPARE(saved.LoadFrom(station.coils, "Alpha"), 1);
    QCOMPARE(saved.NumRows, 2);
    QCOMPARE(saved.NumberOfLayers, 40);
    // The file size follows the station's 8 coils and the 2 rows.
    QCOMPARE(ReadBytes(station.coils + "Alpha.krm").size(), RecipeFileSize(8, 2));
  }

  void saveCoilUnderAnExistingNameInOtherLetterCase() {
    Station station;
    station.WriteRecipe("Alpha", 8, 3);
    station.WriteRecipe("Beta", 8, 3);
    CWinderDlg& window = station.Start();
    // Choosing Beta loads it and makes its name the keyboard's initial text for the save.
    ChooseCoil(station, "Beta");
    const auto before = ReadBytes(station.coils + "Alpha.krm");

    // No: nothing is written, and the selection stays on the coil chosen before.
    station.questions.keyboardAnswers.push_back("ALPHA");
    station.questions.yesNoAnswers.push_back(false);
    station.Press(controls::SAVE_COIL);
    QCOMPARE(station.questions.keyboardRequests.at(0).initial, std::string("Beta"));
    QCOMPARE(station.questions.yesNoQuestions,
             std::vector<std::string>{"Are you sure you want to overwrite the file: Alpha ?"});
    QCOMPARE(ReadBytes(station.coils + "Alpha.krm"), before);

    // Yes: the listed file is overwritten, no second file appears beside it.
    station.Press(controls::DELETE_ROW);  // nothing selected: the grid keeps its rows
    window.Grid.SelectRow(0);
    // Removing row 0 of the three loaded leaves two rows, so the overwritten Alpha can be told
    // apart from its old three-row content.
    station.Press(controls::DELETE_ROW);
    station.questions.keyboardAnswers.push_back("ALPHA");
    station.questions.yesNoAnswers.push_back(true);
    station.Press(controls::SAVE_COIL);
    CoilRecipe saved;
    QCOMPARE(saved.LoadFrom(station.coils, "Alpha"), 1);
    QCOMPARE(saved.NumRows, 2);
    QCOMPARE(station.dir.Entries().size(), std::size_t{2});  // the store and the coil folder
    // Exactly two coil files remain, Alpha.krm and Beta.krm, so the upper-case answer created no
    // new file.
    QCOMPARE(std::distance(std::filesystem::directory_iterator(station.coils),
                           std::filesystem::directory_iterator()),
             2);
    QCOMPARE(Selected(station), QStringLiteral("Beta"));
  }

  void saveCoilCancelledChangesNothing() {
    Station station;
    station.WriteRecipe("Alpha", 8, 3);
    station.Start();
    ChooseCoil(station, "Alpha");
    const auto before = ReadBytes(station.coils + "Alpha.krm");
    station.Press(controls::SAVE_COIL);  // no answer: the keyboard is cancelled
    QCOMPARE(ReadBytes(station.coils + "Alpha.krm"), before);
    QCOMPARE(Selected(station), QStringLiteral("Alpha"));
    // No error box either: a cancelled keyboard is not a failure.
    QVERIFY(station.questions.messageBoxes.empty());
  }

  void saveCoilRefusesANameThatIsNoFileName() {
    Station station;
    CWinderDlg& window = station.Start();
    // A name with a parent-folder part is refused with a save-failed box; no coil is listed and no
    // file lands in the folder that holds the coil folder.
    station.questions.keyboardAnswers.push_back("../escape");
    station.Press(controls::SAVE_COIL);
    QCOMPARE(station.questions.messageBoxes.size(), std::size_t{1});
    QVERIFY(station.questions.messageBoxes[0].first.starts_with("File Save Failed."));
    QVERIFY(window.CoilNames().empty());
    QVERIFY(!std::filesystem::exists(station.dir.File("escape.krm")));
  }

  void aFailedSaveListsNoCoil() {
    Station station;
    CWinderDlg& window = station.Start();
    std::filesystem::remove_all(station.coils);  // the folder went away under the station
    station.questions.keyboardAnswers.push_back("Gamma");
    station.Press(controls::SAVE_COIL);
    QCOMPARE(station.questions.messageBoxes.size(), std::size_t{1});
    QVERIFY(station.questions.messageBoxes[0].first.starts_with("File Save Failed."));
    // The box's second text is the intended file's full path without its extension.
    QCOMPARE(station.questions.messageBoxes[0].second, station.coils + "Gamma");
    QVERIFY(window.CoilNames().empty());
    // The failed name is added neither to the window's names nor to the combo box.
    QCOMPARE(station.Find<QComboBox>(controls::COIL_LIST)->count(), 0);
  }

  // Delete Coil.

  void deleteCoilAsksAndRemovesOnlyThatFile() {
    Station station;
    station.WriteRecipe("Alpha", 8, 3);
    station.WriteRecipe("Beta", 8, 3);
    CWinderDlg& window = station.Start();

    station.Press(controls::DELETE_COIL);  // nothing selected
    QVERIFY(station.questions.yesNoQuestions.empty());

    ChooseCoil(station, "Alpha");
    station.questions.yesNoAnswers.push_back(false);
    // Answering No keeps the file; the question names the chosen coil.
    station.Press(controls::DELETE_COIL);
    QCOMPARE(station.questions.yesNoQuestions,
             std::vector<std::string>{"Are you sure you want to delete the file: Alpha ?"});
    QVERIFY(std::filesystem::exists(station.coils + "Alpha.krm"));

    station.questions.yesNoAnswers.push_back(true);
    station.Press(controls::DELETE_COIL);
    QVERIFY(!std::filesystem::exists(station.coils + "Alpha.krm"));
    QVERIFY(std::filesystem::exists(station.coils + "Beta.krm"));
    QCOMPARE(window.CoilNames(), std::vector<std::string>{"Beta"});
    // After the delete the list has no current item, while the grid still holds the three rows
    // Alpha loaded.
    QCOMPARE(station.Find<QComboBox>(controls::COIL_LIST)->currentIndex(), -1);
    // The recipe on the screen stays.
    QCOMPARE(window.Grid.RowCount(), 3);
  }

  void aFileThatCannotBeDeletedStaysListed() {
    Station station;
    station.WriteRecipe("Alpha", 8, 3);
    CWinderDlg& window = station.Start();
    ChooseCoil(station, "Alpha");
    // The file is removed outside the window, so the delete fails while Alpha is still listed.
    std::filesystem::remove(station.coils + "Alpha.krm");
    station.questions.yesNoAnswers.push_back(true);
    station.Press(controls::DELETE_COIL);
    QCOMPARE(station.questions.messageBoxes.size(), std::size_t{1});
    // The error names the file that could not be deleted, and the name stays in the list.
    QVERIFY(station.questions.messageBoxes[0].first.find("Alpha.krm") != std::string::npos);
    QCOMPARE(window.CoilNames(), std::vector<std::string>{"Alpha"});
  }

  // Load on selection.

  void loadingShowsTheRecipeAndAwaitsTheDirection() {
    Station station;
    // The extra arguments come back below as 25 layers, a home position of 2.500 and Top Going
    // checked.
    station.WriteRecipe("Alpha", 8, 4, 25, 2.5f, 1);
    CWinderDlg& window = station.Start();
    // Direction is confirmed first so that loading can be seen to return the buttons to the
    // changed-recipe step.
    station.Press(controls::SET_DIRECTION);
    ChooseCoil(station, "Alpha");
    QVERIFY(station.questions.messages.empty());
    QCOMPARE(window.Grid.RowCount(), 4);
    QCOMPARE(Cell(station, 3, 0), QStringLiteral("30.0"));
    QCOMPARE(station.Find<QLineEdit>(controls::NUMBER_OF_LAYERS)->text(), QStringLiteral("25"));
    QCOMPARE(station.Find<QLineEdit>(controls::HOME_POSITION)->text(), QStringLiteral("2.500"));
    QCOMPARE(station.Find<QLineEdit>(controls::TENSION)->text(), QStringLiteral("10"));
    QVERIFY(station.Find<QRadioButton>(controls::TOP_GOING)->isChecked());
    QVERIFY(!station.Find<QRadioButton>(controls::TOP_COMING)->isChecked());
    QVERIFY(RecipeChangedStepShown(station));
  }

  void loadingAnotherCoilCountAdjustsTheCoilNumbers() {
    Station station;  // 8 coils
    station.WriteRecipe("Four", 4, 2);
    CWinderDlg& window = station.Start();
    ChooseCoil(station, "Four");
    // The station has 8 coils and the file 4, so the load adjusts the running coil count and tells
    // the operator once.
    QCOMPARE(station.questions.messages, std::vector<std::string>{COIL_COUNT_ADJUSTED});
    auto* numbers = station.Find<QComboBox>(controls::COIL_NUMBER);
    QCOMPARE(numbers->count(), 4);
    QCOMPARE(numbers->currentText(), QStringLiteral("1"));
    QCOMPARE(window.SystemAdminSetup.MaxNumCoils, 4);
    // Only the running value changed; the stored setting stays.
    SystemSetup stored(&station.store);
    // A fresh SystemSetup read from the store still sees 8.
    stored.LoadSettings();
    QCOMPARE(stored.MaxNumCoils, 8);

    // Loading it again says nothing more.
    ChooseCoil(station, "Four");
    // The running count already matches the file's 4, so no second notice is added.
    QCOMPARE(station.questions.messages.size(), std::size_t{1});
  }

  void aFileThatCannotBeLoadedLeavesTheRecipe() {
    Station station;
    station.WriteRecipe("Broken", 8, 2);
    CWinderDlg& window = station.Start();
    // The file is overwritten with three bytes after start-up, so it is still listed but cannot be
    // read.
    windrel::testing::WriteBytes(station.coils + "Broken.krm", {1, 2, 3});
    ChooseCoil(station, "Broken");
    QCOMPARE(station.questions.messageBoxes.size(), std::size_t{1});
    QVERIFY(station.questions.messageBoxes[0].first.starts_with("File Load Failed."));
    QCOMPARE(station.questions.messageBoxes[0].second, station.coils + "Broken");
    // After the failed load the grid holds no rows and the changed-recipe step is shown.
    QCOMPARE(window.Grid.RowCount(), 0);
    QVERIFY(RecipeChangedStepShown(station));
  }
};

// QTEST_MAIN builds main, which creates the application object and runs each private slot as a
// test.
QTEST_MAIN(WindowRecipeTest)
#include "WindowRecipe_test.moc"
