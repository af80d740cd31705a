// The Production view as the operator works it on the offscreen platform: a journal of known
// content, the lists newest first and fetched as they scroll, the day, recipe, outcome and kind
// filters, a tapped coil's details, the export into a picked folder and what it is told, the
// window answering while an export is written, and a journal that is missing or unreadable. The
// lists are read and the export written off the dialog's thread, so a test waits for the view
// to settle (Settle) before it looks. With WINDREL_SCREENSHOT_DIR set, the view, its events and
// a coil's details are saved there as pictures for a person to look at.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QtTest>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>

#include "CoilDetailsDlg.h"
#include "CoilListModel.h"
#include "EventListModel.h"
#include "ExportFolders.h"
#include "JournalBuilder.h"
#include "JournalFormat.h"
#include "JournalTexts.h"
#include "ProductionDlg.h"
#include "ProductionExport.h"
#include "SampleJournal.h"
#include "ScriptedQuestions.h"
#include "TempDir.h"
#include "WhenModal.h"

using namespace windrel;
using windrel::testing::SampleJournal;
using windrel::testing::ScriptedQuestions;
using windrel::testing::TempDir;
using windrel::testing::WhenModal;

namespace {

using namespace std::chrono_literals;

// The CSV's lines, without the line ends.
QStringList Lines(const std::filesystem::path& file) {
  // Splits the whole file on line feeds. A final line end leaves an empty last entry, which is
  // removed, and a carriage return at a line's end is chopped, so CRLF and LF files compare alike.
  QStringList lines = QString::fromStdString(windrel::testing::ReadText(file)).split('\n');
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  for (QString& line : lines) {
    if (line.endsWith('\r')) line.chop(1);
  }
  return lines;
}

// Builds the header line an export should start with: the column names joined by commas, with no
// quoting.
QString Joined(const std::vector<std::string>& columns) {
  QStringList names;
  for (const std::string& column : columns) names << QString::fromStdString(column);
  return names.join(',');
}

// Holds the export's thread after a page until the test opens it; opened for good when the
// test ends, however it ends, so that the dialog's end never waits for it.
class ExportGate {
 public:
  // Called on the export's thread after each page. It records the rows written so far, wakes any
  // waiter, then blocks until Open has been called. open_ never goes back to false, so once
  // opened, later pages pass straight through.
  void HoldHere(std::int64_t written) {
    std::unique_lock lock(mutex_);
    written_ = written;
    changed_.notify_all();
    changed_.wait(lock, [this] { return open_; });
  }
  // The export has written a page and waits.
  bool Holding() {
    std::lock_guard lock(mutex_);
    return written_ > 0;
  }
  void Open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::int64_t written_ = 0;
  bool open_ = false;
};

// Its destructor opens the gate, so a test that stops early on a failed check still lets the
// export thread go. Each test declares it after the dialog, so it is destroyed first, before the
// dialog's end could wait on that thread.
struct OpensGate {
  std::shared_ptr<ExportGate> gate;
  ~OpensGate() { gate->Open(); }
};

// The first field of each record line: the coil's number or the event's id.
std::vector<std::int64_t> Keys(const QStringList& lines) {
  std::vector<std::int64_t> keys;
  // Starts at 1 to skip the header line. section takes the text before the first comma, and
  // toLongLong gives 0 when that text is not a number.
  for (int i = 1; i < lines.size(); ++i) keys.push_back(lines[i].section(',', 0, 0).toLongLong());
  return keys;
}

}  // namespace

class ProductionViewTest : public QObject {
  Q_OBJECT

 private:
  TempDir dir_;
  SampleJournal sample_;
  std::string journal_;
  ScriptedQuestions questions_;
  // The station's clock in the afternoon of the sample's last day.
  const journal::Time now_ = windrel::testing::LocalTime(windrel::testing::LAST_DAY, 14, 3, 7);

  std::unique_ptr<ProductionDlg> Open(const std::string& path) {
    // Every dialog gets the fixed clock, so Today, the day steps and the export file names depend
    // on now_ rather than on the real time.
    auto dialog = std::make_unique<ProductionDlg>(path, questions_);
    dialog->SetClock([this] { return now_; });
    // The station's screen; the offscreen platform's own is smaller.
    dialog->resize(1024, 738);
    dialog->show();
    // A window that is never exposed is only warned about, and the test carries on.
    if (!QTest::qWaitForWindowExposed(dialog.get())) qWarning("the dialog was not shown");
    Settle(*dialog);
    return dialog;
  }
  // Waits until the lists' reads and an export under way have come back.
  static void Settle(QWidget& view) {
    // Only a ProductionDlg has Busy, so other widgets, such as the coil details, return at once.
    auto* production = qobject_cast<ProductionDlg*>(&view);
    // qWaitFor keeps processing events until Busy is false or its default timeout passes; after a
    // timeout it only warns.
    if (production && !QTest::qWaitFor([production] { return !production->Busy(); })) {
      qWarning("the Production view did not settle");
    }
  }
  std::unique_ptr<ProductionDlg> Open() { return Open(journal_); }

  template <typename T = QWidget>
  static T* Find(QWidget& dialog, const QString& name) {
    // The names passed here are the controls' object names, which in these tests are their
    // captions. A missing control gives null plus a warning, and the caller's checks then fail.
    T* found = dialog.findChild<T*>(name);
    if (!found) qWarning("no control %s", qPrintable(name));
    return found;
  }
  static void Press(QWidget& dialog, const QString& caption) {
    auto* button = Find<QPushButton>(dialog, caption);
    QVERIFY(button);
    // A disabled button fails the test here, rather than being clicked to no effect.
    QVERIFY2(button->isEnabled(), qPrintable(caption));
    QTest::mouseClick(button, Qt::LeftButton);
    Settle(dialog);
  }
  // Chooses an entry of a combo box as a finger does: the choice is "activated".
  static void Choose(QWidget& dialog, const QString& combo, const QString& entry) {
    auto* choice = Find<QComboBox>(dialog, combo);
    QVERIFY(choice);
    const int index = choice->findText(entry);
    QVERIFY2(index >= 0, qPrintable(entry));
    // setCurrentIndex alone does not emit activated, the signal a user's pick sends, so both are
    // done to give the view the same change a finger makes.
    choice->setCurrentIndex(index);
    emit choice->activated(index);
    Settle(dialog);
  }
  static void ShowTab(QWidget& dialog, const QString& tab) {
    auto* tabs = Find<QTabWidget>(dialog, QStringLiteral("Lists"));
    QVERIFY(tabs);
    for (int i = 0; i < tabs->count(); ++i) {
      if (tabs->tabText(i) == tab) {
        // Clicks the centre of the matching tab on the tab bar. If no tab has that text, nothing
        // is clicked and the compare below fails.
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(i).center());
      }
    }
    QCOMPARE(tabs->tabText(tabs->currentIndex()), tab);
  }
  static std::vector<std::int64_t> Shown(journal::CoilListModel& model) {
    // As a view scrolling to the end would: each page once the one before it came.
    for (;;) {
      // A page that never arrives is only warned about, and the loop asks canFetchMore again.
      if (!QTest::qWaitFor([&model] { return !model.Reading(); })) qWarning("a page never came");
      if (!model.canFetchMore({})) break;
      model.fetchMore({});
    }
    std::vector<std::int64_t> numbers;
    for (int row = 0; row < model.rowCount(); ++row) numbers.push_back(model.CoilAt(row).number);
    return numbers;
  }
  static QString Text(QWidget& dialog, const QString& label) {
    auto* shown = Find<QLabel>(dialog, label);
    return shown ? shown->text() : QString();
  }
  void NoMessages() {
    // Each messageBoxes entry is a pair whose first part is the text; the last one told is shown
    // when the check fails.
    QVERIFY2(questions_.messageBoxes.empty(),
             questions_.messageBoxes.empty() ? "" : questions_.messageBoxes.back().first.c_str());
  }

 private slots:
  void initTestCase() {
    // The sample journal is written once for the whole run. Tests that need a different journal
    // build their own in a fresh TempDir.
    journal_ = dir_.File("journal.db");
    const Status written = sample_.Write(journal_);
    QVERIFY2(written.IsOk(), written.Reason().c_str());
  }
  // Each test starts with no scripted answers and no recorded questions.
  void init() { questions_ = ScriptedQuestions(); }

  void aMissingJournalIsAnEmptyViewNotAnError() {
    // The path names no file, and the view must open empty with the no-coils note rather than an
    // error.
    auto dialog = Open(dir_.File("no-journal-yet.db"));
    QCOMPARE(dialog->CoilModel().rowCount(), 0);
    QCOMPARE(dialog->EventModel().rowCount(), 0);
    QCOMPARE(Text(*dialog, "Note"), QString(NO_COILS_YET));
    QCOMPARE(Text(*dialog, "Coil Count"), QStringLiteral("0 coils"));
    QCOMPARE(Text(*dialog, "Event Count"), QStringLiteral("0 events"));
    // The filters work on nothing without complaint.
    Press(*dialog, "Previous Day");
    Choose(*dialog, "Outcome", "Abandoned");
    QCOMPARE(Text(*dialog, "Note"), QString(NO_COILS_YET));
    NoMessages();
    // Nothing to export, and no folder asked for.
    Press(*dialog, "Export");
    QVERIFY(questions_.folderRequests.empty());
    QCOMPARE(questions_.messageBoxes.size(), 1u);
    QVERIFY(QString::fromStdString(questions_.messageBoxes[0].first).contains(NO_COILS_YET));
  }

  void anUnreadableJournalIsToldInTheViewsLine() {
    TempDir other;
    // A file at the journal's path that is not a database. The failure, with the path, must appear
    // on the view's Note line rather than in a message box.
    windrel::testing::WriteText(other.Path() / "journal.db", "this is not a database, only text");
    auto dialog = Open(other.File("journal.db"));
    QCOMPARE(dialog->CoilModel().rowCount(), 0);
    const QString note = Text(*dialog, "Note");
    QVERIFY2(note.startsWith("The production journal cannot be read: "), qPrintable(note));
    QVERIFY2(note.contains(QString::fromStdString(other.File("journal.db"))), qPrintable(note));
    NoMessages();
  }

  void theListsShowNewestFirstAndFetchAsTheyScroll() {
    auto dialog = Open();
    auto* coils = Find<QTableView>(*dialog, "Coils");
    QVERIFY(coils);
    QCOMPARE(coils->accessibleName(), QStringLiteral("Coils"));
    // The sample holds 450 coils. Newest first puts coil 450 in row 0, and only the first page of
    // PAGE_SIZE rows is loaded when the view opens.
    QCOMPARE(Text(*dialog, "Coil Count"), QStringLiteral("450 coils"));
    QCOMPARE(coils->model()->index(0, journal::CoilListModel::NUMBER).data().toString(), "450");
    QCOMPARE(coils->model()->rowCount(), journal::CoilListModel::PAGE_SIZE);
    QVERIFY(Text(*dialog, "Note").isEmpty());
    // Scrolled to its end, the list brings the next page.
    coils->scrollToBottom();
    // QTRY_VERIFY keeps processing events until the fetch started by the scroll has added rows, or
    // its timeout passes.
    QTRY_VERIFY(coils->model()->rowCount() > journal::CoilListModel::PAGE_SIZE);

    ShowTab(*dialog, "Events");
    auto* events = Find<QTableView>(*dialog, "Events");
    QVERIFY(events && events->isVisible());
    QCOMPARE(
        Text(*dialog, "Event Count"),
        journal::CountText(static_cast<std::int64_t>(sample_.events.size()), "event", "events"));
    // The events list is newest first too: its first row shows the time of the last event in the
    // sample's list.
    QCOMPARE(events->model()->index(0, journal::EventListModel::TIME).data().toString(),
             journal::LocalTimeText(sample_.events.back().time));
  }

  void everyControlIsNamedByItsCaptionAndFitsAFinger() {
    auto dialog = Open();
    QCOMPARE(dialog->windowTitle(), QString(PRODUCTION_CAPTION));
    const QStringList buttons = {"Previous Day", "Today",  "Next Day",
                                 "All Days",     "Export", "Close"};
    for (const QString& caption : buttons) {
      auto* button = Find<QPushButton>(*dialog, caption);
      QVERIFY2(button, qPrintable(caption));
      QCOMPARE(button->text(), caption);
      QCOMPARE(button->accessibleName(), caption);
      // Buttons must be at least 44 pixels high, and choices and tabs at least 40 below, so each
      // fits a finger.
      QVERIFY2(button->height() >= 44, qPrintable(caption));
    }
    // A choice is named by the label the operator reads beside it.
    for (const QString caption : {"Recipe", "Outcome", "Event Kind"}) {
      auto* choice = Find<QComboBox>(*dialog, caption);
      QVERIFY2(choice, qPrintable(caption));
      QCOMPARE(choice->accessibleName(), caption);
      auto* label = Find<QLabel>(*dialog, caption + QStringLiteral(" Label"));
      QVERIFY(label);
      QCOMPARE(label->text(), caption);
      // buddy ties the label to its choice, so the label the operator reads is the one that names
      // it.
      QCOMPARE(label->buddy(), choice);
      QVERIFY2(choice->height() >= 40, qPrintable(caption));
    }
    auto* tabs = Find<QTabWidget>(*dialog, "Lists");
    QVERIFY(tabs);
    QCOMPARE(tabs->tabText(0), QStringLiteral("Coils"));
    QCOMPARE(tabs->tabText(1), QStringLiteral("Events"));
    QVERIFY(tabs->tabBar()->tabRect(0).height() >= 40);
    QCOMPARE(Find<QTableView>(*dialog, "Events")->accessibleName(), QStringLiteral("Events"));
  }

  void theDialogFitsTheStationsScreen() {
    auto dialog = Open();
    // 1024 by 738 is the size Open gives the dialog. The minimum size hint must fit within it too,
    // so the layout cannot force the dialog larger.
    QVERIFY(dialog->width() <= 1024 && dialog->height() <= 738);
    QVERIFY2(dialog->minimumSizeHint().width() <= 1024,
             qPrintable(QString::number(dialog->minimumSizeHint().width())));
    QVERIFY(dialog->minimumSizeHint().height() <= 738);
    // Each visible button with text must lie inside the dialog and be at least as wide as its size
    // hint, with one pixel allowed, so no caption is clipped.
    for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) {
      if (!button->isVisibleTo(dialog.get()) || button->text().isEmpty()) continue;
      const QRect inDialog(button->mapTo(dialog.get(), QPoint(0, 0)), button->size());
      QVERIFY2(dialog->rect().contains(inDialog), qPrintable(button->text()));
      QVERIFY2(button->sizeHint().width() <= button->width() + 1, qPrintable(button->text()));
    }
    // The coils' columns are read whole, without scrolling sideways.
    auto* coils = Find<QTableView>(*dialog, "Coils");
    // The header's full length must fit the viewport's width, so every column is read without a
    // horizontal scroll.
    QVERIFY2(coils->horizontalHeader()->length() <= coils->viewport()->width(),
             qPrintable(QStringLiteral("%1 > %2")
                            .arg(coils->horizontalHeader()->length())
                            .arg(coils->viewport()->width())));
  }

  // A recipe's name may be long; the view keeps its width and shows the name whole when the
  // choice is open.
  void aLongRecipeNameKeepsTheViewOnTheScreen() {
    TempDir other;
    // A journal holding one coil, copied from the sample with a long recipe name.
    rig::JournalBuilder builder;
    QVERIFY(builder.Create(other.File("journal.db")).IsOk());
    journal::CoilRecord coil = sample_.coils.front();
    coil.recipe = "Transformer primary, 2400 turns of 0.315 mm enamelled copper wire, bobbin EE42";
    QVERIFY(builder.AddCoil(coil).IsOk());
    builder.Close();
    auto dialog = Open(other.File("journal.db"));
    QVERIFY2(dialog->minimumSizeHint().width() <= 1024,
             qPrintable(QString::number(dialog->minimumSizeHint().width())));
    auto* recipes = Find<QComboBox>(*dialog, "Recipe");
    // Item 0 is ALL_RECIPES, so the journal's only recipe is item 1.
    QCOMPARE(recipes->itemText(1), QString::fromStdString(coil.recipe));
    recipes->showPopup();
    QVERIFY(recipes->view()->isVisible());
    // The open popup must be at least as wide as the name's advance in the popup's own font, so
    // the name shows whole.
    QVERIFY(recipes->view()->width() >=
            recipes->view()->fontMetrics().horizontalAdvance(recipes->itemText(1)));
    recipes->hidePopup();
  }

  void theDayButtonsStepThroughTheDays() {
    auto dialog = Open();
    // Counts the sample's coils started on a day, or all of them for nullopt, to give the totals
    // each step should show.
    const auto coilsOn = [this](std::optional<QDate> day) {
      return static_cast<std::int64_t>(sample_
                                           .Coils([day](const journal::CoilRecord& coil) {
                                             return !day ||
                                                    windrel::testing::DayOf(coil.started) == *day;
                                           })
                                           .size());
    };
    // Each press is checked against the day the view should be on, the Day label, the model's
    // total and the Coil Count label. EMPTY_DAY holds no coils, yet the day buttons still stop on
    // it.
    const struct {
      const char* press;
      std::optional<QDate> day;
      const char* shown;
    } steps[] = {
        // From all days the day buttons start at today.
        {"Previous Day", windrel::testing::LAST_DAY, "Wednesday, 4 March 2026"},
        {"Previous Day", windrel::testing::EMPTY_DAY, "Tuesday, 3 March 2026"},
        {"Previous Day", windrel::testing::SECOND_DAY, "Monday, 2 March 2026"},
        {"Next Day", windrel::testing::EMPTY_DAY, "Tuesday, 3 March 2026"},
        {"All Days", std::nullopt, "All days"},
        {"Today", windrel::testing::LAST_DAY, "Wednesday, 4 March 2026"},
        {"Previous Day", windrel::testing::EMPTY_DAY, "Tuesday, 3 March 2026"},
        {"Next Day", windrel::testing::LAST_DAY, "Wednesday, 4 March 2026"},
    };
    for (const auto& step : steps) {
      Press(*dialog, step.press);
      QCOMPARE(dialog->Day(), step.day);
      QCOMPARE(Text(*dialog, "Day"), QString(step.shown));
      QCOMPARE(dialog->CoilModel().TotalCount(), coilsOn(step.day));
      QCOMPARE(Text(*dialog, "Coil Count"), journal::CountText(coilsOn(step.day), "coil", "coils"));
      // Both lists show the day.
      for (int row = 0; row < dialog->EventModel().rowCount(); ++row) {
        const journal::EventRecord& event = dialog->EventModel().EventAt(row);
        QVERIFY(!step.day || windrel::testing::DayOf(event.time) == *step.day);
      }
    }
    // There is no day after today.
    QVERIFY(!Find<QPushButton>(*dialog, "Next Day")->isEnabled());
    QCOMPARE(coilsOn(windrel::testing::EMPTY_DAY), 0);
  }

  void theCoilFiltersSelectWhatTheyName() {
    const struct {
      std::optional<QDate> day;
      const char* recipe;
      const char* outcome;
      journal::Outcome kept;
    } cases[] = {
        {std::nullopt, "Bobbin", ALL_OUTCOMES, journal::Outcome::Completed},
        {std::nullopt, ALL_RECIPES, "Interrupted", journal::Outcome::Interrupted},
        {windrel::testing::FIRST_DAY, "Bobbin", "Abandoned", journal::Outcome::Abandoned},
        {windrel::testing::SECOND_DAY, "Choke", "Interrupted", journal::Outcome::Interrupted},
        {windrel::testing::LAST_DAY, ALL_RECIPES, "Running", journal::Outcome::Running},
    };
    for (const auto& each : cases) {
      // A new dialog for each case, so filters chosen in one case never carry into the next.
      auto dialog = Open();
      // Recipes are offered from the journal, a grid never saved not among them.
      auto* recipes = Find<QComboBox>(*dialog, "Recipe");
      // Four entries: ALL_RECIPES and three recipe names taken from the journal, with Bobbin
      // first.
      QCOMPARE(recipes->count(), 4);
      QCOMPARE(recipes->itemText(0), QString(ALL_RECIPES));
      QCOMPARE(recipes->itemText(1), QStringLiteral("Bobbin"));
      // ShowDay sets the day directly, without the day buttons.
      if (each.day) dialog->ShowDay(each.day);
      Choose(*dialog, "Recipe", each.recipe);
      Choose(*dialog, "Outcome", each.outcome);
      const QString recipe(each.recipe);
      const bool allOutcomes = QString(each.outcome) == ALL_OUTCOMES;
      // The expected numbers apply the same three conditions to the sample that the view applies
      // to the journal.
      const std::vector<std::int64_t> expected =
          sample_.Coils([&](const journal::CoilRecord& coil) {
            return (!each.day || windrel::testing::DayOf(coil.started) == *each.day) &&
                   (recipe == ALL_RECIPES || coil.recipe == recipe.toStdString()) &&
                   (allOutcomes || coil.outcome == each.kept);
          });
      // Each case must keep at least one coil; an empty expectation would make the compare below
      // prove nothing.
      QVERIFY2(!expected.empty(), each.recipe);
      QCOMPARE(Shown(dialog->CoilModel()), expected);
      QCOMPARE(Text(*dialog, "Coil Count"),
               journal::CountText(static_cast<std::int64_t>(expected.size()), "coil", "coils"));
    }
  }

  void theKindFilterSelectsEvents() {
    auto dialog = Open();
    ShowTab(*dialog, "Events");
    auto* kinds = Find<QComboBox>(*dialog, "Event Kind");
    QCOMPARE(kinds->itemText(0), QString(ALL_KINDS));
    // Eleven entries: ALL_KINDS and ten event kinds.
    QCOMPARE(kinds->count(), 11);
    Choose(*dialog, "Event Kind", "Drive error");
    journal::EventListModel& events = dialog->EventModel();
    const auto expected = sample_.Events([](const journal::EventRecord& event) {
      return event.kind == journal::EventKind::DriveError;
    });
    QCOMPARE(events.TotalCount(), static_cast<std::int64_t>(expected.size()));
    QCOMPARE(events.EventAt(0).id, expected.front());
    QCOMPARE(events.index(0, journal::EventListModel::KIND).data().toString(),
             QStringLiteral("Drive error"));
    // The coils' filters leave the events alone.
    Choose(*dialog, "Outcome", "Abandoned");
    QCOMPARE(events.TotalCount(), static_cast<std::int64_t>(expected.size()));
  }

  void aTappedCoilShowsItsDetailsAndItsEvents() {
    auto dialog = Open();
    auto* coils = Find<QTableView>(*dialog, "Coils");
    // Coil 425 (= 25 * 17): a stop and resume, a burst of link faults and a drive error.
    const int row = 450 - 425;
    QCOMPARE(dialog->CoilModel().CoilAt(row).number, 425);
    const journal::CoilRecord& coil = sample_.Coil(425);
    bool checked = false;
    // The function acts on the details dialog once it is active. seen tells whether the dialog
    // ever appeared, and checked whether the function ran to its end.
    auto seen = WhenModal<CoilDetailsDlg>(
        [&](CoilDetailsDlg& details) {
          QCOMPARE(details.windowTitle(), QStringLiteral("Coil 425"));
          QCOMPARE(Text(details, "Number"), QStringLiteral("425"));
          QCOMPARE(Text(details, "Recipe"), QString::fromStdString(coil.recipe));
          QCOMPARE(Text(details, "Recipe SHA-256"), QString::fromStdString(coil.recipeSha256));
          QCOMPARE(Text(details, "Started"), journal::LocalTimeText(coil.started));
          QCOMPARE(Text(details, "Drive Errors"), QStringLiteral("42"));
          QCOMPARE(Text(details, "Tensions"), QStringLiteral("40, 45"));
          QCOMPARE(Text(details, "Rows Sent Again"), QStringLiteral("2"));
          QCOMPARE(Text(details, "Direction"), QStringLiteral("Top Going (CW)"));
          auto* steps = Find<QListWidget>(details, "Cycle Steps");
          QVERIFY(steps);
          QCOMPARE(steps->count(), 3);
          QVERIFY(steps->item(1)->text().endsWith("Stop"));
          const auto expected = sample_.Events(
              [](const journal::EventRecord& event) { return event.coil == std::int64_t{425}; });
          journal::EventListModel& events = details.EventModel();
          QCOMPARE(events.rowCount(), static_cast<int>(expected.size()));
          // The details list the coil's events in the same order the sample's own filter gives
          // them.
          for (int i = 0; i < events.rowCount(); ++i) QCOMPARE(events.EventAt(i).id, expected[i]);
          QVERIFY(Find<QTableView>(details, "Coil Events"));
          SaveIfAsked(details, "production-coil.png");
          Press(details, "Close");
          checked = true;
        },
        testing::SeenWhen::Active);
    // Scrolls the row into view first, since a click reaches only a visible row. The click lands
    // on the centre of the row's column 1.
    coils->scrollTo(coils->model()->index(row, 0));
    QTest::mouseClick(coils->viewport(), Qt::LeftButton, {},
                      coils->visualRect(coils->model()->index(row, 1)).center());
    // Keeps processing events until the details function has run to its end.
    QTRY_VERIFY(checked);
    QVERIFY(*seen);
  }

  void exportWritesTheFilteredListShown() {
    TempDir stick;
    auto dialog = Open();
    Choose(*dialog, "Recipe", "Bobbin");
    questions_.folderPaths.push_back(stick.Path().string());
    Press(*dialog, "Export");
    QCOMPARE(questions_.folderRequests.size(), 1u);
    // The folder request is recorded as the chooser's caption, a bar, then the start folder.
    QVERIFY(QString::fromStdString(questions_.folderRequests[0]).startsWith("Export To Folder|"));
    // The file name carries the date and time of the fixed clock, so it is the same on every run,
    // and the stick must hold that file alone.
    const std::filesystem::path coils = stick.Path() / "production-coils-20260304-140307.csv";
    QCOMPARE(stick.Entries(), std::vector<std::string>{coils.filename().string()});
    const QStringList lines = Lines(coils);
    QCOMPARE(lines.value(0), Joined(journal::CoilColumns()));
    const auto bobbins =
        sample_.Coils([](const journal::CoilRecord& coil) { return coil.recipe == "Bobbin"; });
    // Keys skips the header: only Bobbin coils, in the order the sample's filter gives them.
    QCOMPARE(Keys(lines), bobbins);
    // Times with their offset from UTC, as ISO 8601 has them.
    const int started = QString(lines[0]).split(',').indexOf("started");
    QVERIFY(started > 0);
    // A date, a T, the time with an optional fraction, then Z or a signed hours:minutes offset.
    const QRegularExpression iso(
        "^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d(\\.\\d+)?(Z|[+-]\\d\\d:\\d\\d)$");
    QVERIFY2(iso.match(lines[1].split(',').value(started)).hasMatch(), qPrintable(lines[1]));
    // One message box naming the coil count and the file's full path.
    QCOMPARE(questions_.messageBoxes.size(), 1u);
    QCOMPARE(QString::fromStdString(questions_.messageBoxes[0].first),
             QStringLiteral("Exported %1 coils to %2.")
                 .arg(bobbins.size())
                 .arg(QString::fromStdString(coils.string())));

    // The events tab exports the events it shows.
    ShowTab(*dialog, "Events");
    // On the events tab the kind filter decides what the export writes.
    Choose(*dialog, "Event Kind", "Link");
    questions_.folderPaths.push_back(stick.Path().string());
    Press(*dialog, "Export");
    const std::filesystem::path events = stick.Path() / "production-events-20260304-140307.csv";
    const QStringList eventLines = Lines(events);
    QCOMPARE(eventLines.value(0), Joined(journal::EventColumns()));
    QCOMPARE(Keys(eventLines), sample_.Events([](const journal::EventRecord& event) {
      return event.kind == journal::EventKind::Link;
    }));
  }

  void anExportNeverReplacesAnEarlierOne() {
    TempDir stick;
    auto dialog = Open();
    // Two folder answers are scripted, one for each export.
    for (int i = 0; i < 2; ++i) questions_.folderPaths.push_back(stick.Path().string());
    dialog->ShowDay(windrel::testing::LAST_DAY);
    Press(*dialog, "Export");
    dialog->ShowDay(windrel::testing::FIRST_DAY);
    Press(*dialog, "Export");
    // Both exports fall in the same clock second, so the second export's file is named with -2
    // before .csv instead of replacing the first. files[1] holds LAST_DAY's 130 coils and files[0]
    // FIRST_DAY's 160, each with one header line.
    const std::vector<std::string> files = {"production-coils-20260304-140307-2.csv",
                                            "production-coils-20260304-140307.csv"};
    QCOMPARE(stick.Entries(), files);
    QCOMPARE(Lines(stick.Path() / files[1]).size(), 1 + 130);
    QCOMPARE(Lines(stick.Path() / files[0]).size(), 1 + 160);
  }

  void aFailedExportIsToldWithItsReason() {
    TempDir stick;
    // A plain file where a folder is expected; the export must write neither into it nor beside
    // it.
    windrel::testing::WriteText(stick.Path() / "a-file", "not a folder");
    const struct {
      std::string folder;
      const char* reason;
    } cases[] = {
        {stick.File("gone"), "there is no folder"},
        {stick.File("a-file"), "there is no folder"},
    };
    for (const auto& each : cases) {
      // Fresh questions and a fresh dialog for each case, so exactly one message box is counted
      // per case.
      questions_ = ScriptedQuestions();
      auto dialog = Open();
      questions_.folderPaths.push_back(each.folder);
      Press(*dialog, "Export");
      QCOMPARE(questions_.messageBoxes.size(), 1u);
      const QString told = QString::fromStdString(questions_.messageBoxes[0].first);
      QVERIFY2(told.startsWith("The coils could not be exported: "), qPrintable(told));
      QVERIFY2(told.contains(each.reason), qPrintable(told));
      QVERIFY2(told.contains(QString::fromStdString(each.folder)), qPrintable(told));
    }
    // Afterwards the stick holds only a-file: no failed export created the gone folder or any CSV.
    QCOMPARE(stick.Entries(), std::vector<std::string>{"a-file"});
  }

  void aCancelledFolderChoiceWritesNothing() {
    auto dialog = Open();
    // No folder path is scripted, so the chooser returns empty text, which the dialog takes as
    // cancelled.
    Press(*dialog, "Export");
    QCOMPARE(questions_.folderRequests.size(), 1u);
    NoMessages();
  }

  // Without an earlier export, the chooser starts in the station user's home folder; then in
  // the folder last exported to, while it is there.
  void theFolderChooserStartsWhereTheLastExportWent() {
    TempDir machine;
    const std::string home = machine.File("home");
    const std::string stick = machine.File("stick");
    std::filesystem::create_directories(home);
    std::filesystem::create_directories(stick);
    // ExportFolders starts from the given home folder, and the dialog asks it where the chooser
    // should start.
    ExportFolders folders(home);
    auto dialog = Open();
    dialog->SetExportFolders(folders);
    // A failed export does not move the start folder, while a successful export to the stick does.
    // Once the stick folder is gone, the chooser falls back to home.
    const struct {
      const char* step;
      std::function<void()> before;
      std::string answer;  // the folder chosen; empty: cancelled
      std::string started;
    } steps[] = {
        {"nothing exported yet", [] {}, "", home},
        {"a failed export", [] {}, machine.File("gone"), home},
        {"an export to the stick", [] {}, stick, home},
        {"after it", [] {}, "", stick},
        {"the stick pulled out", [&] { std::filesystem::remove_all(stick); }, "", home},
    };
    for (const auto& each : steps) {
      each.before();
      questions_ = ScriptedQuestions();
      // An empty answer scripts nothing, so that step's chooser is cancelled.
      if (!each.answer.empty()) questions_.folderPaths.push_back(each.answer);
      Press(*dialog, "Export");
      QCOMPARE(questions_.folderRequests.size(), 1u);
      QCOMPARE(QString::fromStdString(questions_.folderRequests[0]),
               QString::fromStdString("Export To Folder|" + each.started));
    }
    // The dialog's own memory, without the window's, starts at the home folder too.
    questions_ = ScriptedQuestions();
    // A dialog given no ExportFolders starts the chooser at QDir::homePath().
    auto alone = Open();
    Press(*alone, "Export");
    QCOMPARE(QString::fromStdString(questions_.folderRequests.at(0)),
             "Export To Folder|" + QDir::homePath());
  }

  // The export is written off the dialog's thread: while it is held after its first page, the
  // view answers, shows what it writes, and takes no second export; once let go, its file is
  // whole and the operator is told.
  void theViewAnswersWhileAnExportIsWritten() {
    TempDir stick;
    auto gate = std::make_shared<ExportGate>();
    auto dialog = Open();
    const OpensGate opens{gate};
    // The hook runs after each page is written; here it blocks the export thread in the gate.
    dialog->SetExportPageHook([gate](std::int64_t written) { gate->HoldHere(written); });
    questions_.folderPaths.push_back(stick.Path().string());
    auto* exportList = Find<QPushButton>(*dialog, "Export");
    // A plain click rather than Press, because Press would Settle and so wait on the held export.
    QTest::mouseClick(exportList, Qt::LeftButton);
    QTRY_VERIFY(gate->Holding());

    auto* state = Find<QLabel>(*dialog, "Export State");
    QVERIFY(state && state->isVisible());
    QTRY_COMPARE(state->text(), QStringLiteral("Exporting 450 of 450 coils"));
    // The state label's accessible name follows its text, so the progress read aloud is the
    // progress shown.
    QCOMPARE(state->accessibleName(), state->text());
    QVERIFY(!exportList->isEnabled());
    QVERIFY(dialog->Busy());
    bool answered = false;
    // A zero-delay timer on the dialog runs only while its event loop turns, showing the loop is
    // not blocked by the held export.
    QTimer::singleShot(0, dialog.get(), [&answered] { answered = true; });
    QTRY_VERIFY(answered);
    // The lists go on working meanwhile.
    QTest::mouseClick(Find<QPushButton>(*dialog, "Today"), Qt::LeftButton);
    QTRY_COMPARE(Text(*dialog, "Coil Count"), QStringLiteral("130 coils"));
    NoMessages();

    // Lets the export go; the message box comes once the rest has been written.
    gate->Open();
    QTRY_COMPARE(questions_.messageBoxes.size(), 1u);
    const std::filesystem::path file = stick.Path() / "production-coils-20260304-140307.csv";
    QCOMPARE(
        QString::fromStdString(questions_.messageBoxes[0].first),
        QStringLiteral("Exported 450 coils to %1.").arg(QString::fromStdString(file.string())));
    QCOMPARE(stick.Entries(), std::vector<std::string>{file.filename().string()});
    const QStringList lines = Lines(file);
    QCOMPARE(lines.size(), 1 + 450);
    // The file holds every coil in the sample's order, even though Today was applied after the
    // export began.
    QCOMPARE(Keys(lines), sample_.Coils([](const journal::CoilRecord&) { return true; }));
    QVERIFY(!state->isVisible());
    QVERIFY(exportList->isEnabled());
    QVERIFY(!dialog->Busy());
  }

  // Closing the view stops the export under way: nothing is left on the stick, half written or
  // whole, and nothing is told.
  void closingTheViewStopsAnExportAndLeavesNoFile() {
    TempDir stick;
    auto gate = std::make_shared<ExportGate>();
    {
      auto dialog = Open();
      const OpensGate opens{gate};
      dialog->SetExportPageHook([gate](std::int64_t written) { gate->HoldHere(written); });
      questions_.folderPaths.push_back(stick.Path().string());
      ShowTab(*dialog, "Events");
      QTest::mouseClick(Find<QPushButton>(*dialog, "Export"), Qt::LeftButton);
      QTRY_VERIFY(gate->Holding());
      // Right after the click the dialog is hidden and no longer Busy, even though the gate is
      // still shut; OpensGate releases the thread when the block ends.
      QTest::mouseClick(Find<QPushButton>(*dialog, "Close"), Qt::LeftButton);
      QVERIFY(!dialog->isVisible());
      QVERIFY(!dialog->Busy());
    }
    // The stick is left empty, with not even a partial events file.
    QCOMPARE(stick.Entries(), std::vector<std::string>{});
    NoMessages();
  }

  void pictures() {
    const QString folder = qEnvironmentVariable("WINDREL_SCREENSHOT_DIR");
    // Without the variable there is nowhere to save the pictures, so the test is skipped rather
    // than failed.
    if (folder.isEmpty()) QSKIP("WINDREL_SCREENSHOT_DIR names no folder");
    auto dialog = Open();
    // A short wait lets pending paints finish before the grab.
    QTest::qWait(50);
    QVERIFY(dialog->grab().save(folder + "/production-coils.png"));
    ShowTab(*dialog, "Events");
    QTest::qWait(50);
    QVERIFY(dialog->grab().save(folder + "/production-events.png"));
    auto empty = Open(dir_.File("no-journal-yet.db"));
    QTest::qWait(50);
    QVERIFY(empty->grab().save(folder + "/production-empty.png"));
  }

 private:
  // Unlike pictures, this saves quietly and ignores a failed save, so the details test never fails
  // because of it.
  static void SaveIfAsked(QWidget& window, const QString& name) {
    const QString folder = qEnvironmentVariable("WINDREL_SCREENSHOT_DIR");
    if (!folder.isEmpty()) window.grab().save(folder + "/" + name);
  }
};

QTEST_MAIN(ProductionViewTest)
#include "ProductionView_test.moc"
