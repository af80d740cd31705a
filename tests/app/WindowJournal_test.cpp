// What the operator window journals: every message it shows, the recipes saved and deleted,
// RUN COIL under the chosen recipe's name, and its close; and a station with the journal's
// writer leaves that in journal.db.
#include <QComboBox>
#include <QtTest>
#include <mutex>
#include <string>
#include <vector>

#include "JournalReader.h"
#include "JournalWriter.h"
#include "OperatorControls.h"
#include "StationFixture.h"
#include "TempDir.h"

using namespace windrel;
using windrel::testing::Station;

namespace {

using Strings = std::vector<std::string>;

// Chooses a coil as the operator does, which loads it.
void ChooseCoil(const Station& station, const QString& name) {
  auto* list = station.Find<QComboBox>(controls::COIL_LIST);
  const int index = list->findText(name);
  QVERIFY(index >= 0);
  list->setCurrentIndex(index);
  emit list->activated(index);
}

// The station has no port: its link's faults are not what these tests look at.
Strings WithoutLink(const Station& station) {
  return station.journal.Lines({journal::EventKind::Link});
}

}  // namespace

class WindowJournalTest : public QObject {
  Q_OBJECT

 private slots:
  void recipesMessagesAndTheCloseAreJournaled() {
    Station station;
    station.WriteRecipe("Beta", 8, 3);
    station.WriteRecipe("Broken", 8, 3);
    CWinderDlg& window = station.Start();
    station.journal.Clear();

    station.questions.keyboardAnswers.push_back("alpha");
    station.Press(controls::SAVE_COIL);
    ChooseCoil(station, "Beta");
    station.questions.yesNoAnswers.push_back(true);
    station.Press(controls::DELETE_COIL);
    station.questions.keyboardAnswers.push_back("40000");
    QTest::mouseClick(station.Find(controls::NUMBER_OF_LAYERS), Qt::LeftButton);
    windrel::testing::WriteBytes(station.coils + "Broken.krm", {1, 2, 3});
    ChooseCoil(station, "Broken");
    window.OnDestroy();

    QCOMPARE(station.questions.messageBoxes.size(), std::size_t{1});
    QCOMPARE(WithoutLink(station),
             (Strings{"recipe: Recipe saved: Alpha", "recipe: Recipe deleted: Beta",
                      "message: The entered value must be between 0 and 32000.",
                      "message: " + station.questions.messageBoxes[0].first,
                      "station: Station closed"}));
  }

  void runCoilStartsACoilUnderTheChosenRecipe() {
    Station station;
    station.WriteRecipe("Alpha", 8, 9, 2, 1.5f, 1);
    station.Start();
    ChooseCoil(station, "Alpha");
    station.Press(controls::SET_DIRECTION);
    station.Press(controls::RUN_COIL);
    testing::ProcessEvents();

    const auto started = station.journal.Of<journal::CoilStarted>();
    QCOMPARE(started.size(), std::size_t{1});
    QCOMPARE(started[0].recipe, std::string("Alpha"));
    QCOMPARE(started[0].rows, 9);
    QCOMPARE(started[0].numCoils, 8);
    QCOMPARE(started[0].layers, 2);
    QCOMPARE(station.journal.Events(journal::EventKind::Command).at(0).text,
             std::string("RUN COIL"));
  }

  // The station's writer on a journal of the test's own: the writer journals the start, the
  // window RUN COIL's coil and the close, which marks the coil still running as interrupted.
  void aStationLeavesItsCoilsAndEventsInJournalDb() {
    windrel::testing::TempDir folder;
    const std::string path = folder.File("journal.db");
    Strings told;
    std::mutex toldMutex;
    journal::WriterOptions options;
    options.path = path;
    options.tell = [&](const std::string& text) {
      std::lock_guard lock(toldMutex);
      told.push_back(text);
    };
    journal::JournalWriter writer(options);
    {
      Station station;
      station.WriteRecipe("Alpha", 8, 9);
      station.Start(&writer);
      ChooseCoil(station, "Alpha");
      station.Press(controls::SET_DIRECTION);
      station.Press(controls::RUN_COIL);
      testing::ProcessEvents();
      station.window->OnDestroy();
    }
    writer.Flush();
    QVERIFY(told.empty());

    journal::JournalReader reader;
    const Status opened = reader.Open(path);
    QVERIFY2(opened, opened.Reason().c_str());
    std::vector<journal::CoilRecord> coils;
    QVERIFY(reader.Coils({}, 0, 10, coils));
    QCOMPARE(coils.size(), std::size_t{1});
    QCOMPARE(coils[0].recipe, std::string("Alpha"));
    QCOMPARE(coils[0].rows, 9);
    QCOMPARE(coils[0].outcome, journal::Outcome::Interrupted);
    QCOMPARE(coils[0].recipeSha256.size(), std::size_t{64});

    std::vector<journal::EventRecord> events;
    QVERIFY(reader.Events({}, 0, 1000, events));
    Strings shown;
    // Newest first; the link's faults (there is no port) left out.
    for (auto each = events.rbegin(); each != events.rend(); ++each) {
      if (each->kind == journal::EventKind::Link) continue;
      shown.push_back(std::string(journal::EventKindName(each->kind)) + ": " + each->text);
    }
    QCOMPARE(shown,
             (Strings{"station: Station started", "command: RUN COIL", "station: Station closed"}));
    for (const journal::EventRecord& event : events) {
      if (event.text == "RUN COIL") QCOMPARE(event.coil, std::optional(coils[0].number));
    }
  }
};

QTEST_MAIN(WindowJournalTest)
#include "WindowJournal_test.moc"
