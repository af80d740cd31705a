// The Production view's lists over a journal of known content: newest first, a page at a time
// as a view asks, the filters selecting what they should, what a person reads in each column,
// and an empty or unreadable journal.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <memory>

#include "CoilListModel.h"
#include "EventListModel.h"
#include "JournalTexts.h"
#include "SampleJournal.h"
#include "TempDir.h"

namespace windrel::journal {
namespace {

using testing::SampleJournal;

// A missing day leaves since and until unset; the cases pass an empty recipe when any recipe
// should match.
CoilFilter CoilsOf(std::optional<QDate> day, std::string recipe = {},
                   std::optional<Outcome> outcome = {}) {
  CoilFilter filter;
  if (day) {
    // The range of the given calendar day in local time.
    const DayRange range = LocalDay(*day);
    filter.since = range.since;
    filter.until = range.until;
  }
  filter.recipe = std::move(recipe);
  filter.outcome = outcome;
  return filter;
}

// Events are filtered the same way, with a kind and a coil number in place of recipe and outcome.
EventFilter EventsOf(std::optional<QDate> day, std::optional<EventKind> kind,
                     std::optional<std::int64_t> coil = {}) {
  EventFilter filter;
  if (day) {
    const DayRange range = LocalDay(*day);
    filter.since = range.since;
    filter.until = range.until;
  }
  filter.kind = kind;
  filter.coil = coil;
  return filter;
}

class JournalModels : public ::testing::Test {
 protected:
  // The sample journal is written once for the whole suite; each test opens its own reader on that
  // file, so tests share the content but not the reader or the models.
  static void SetUpTestSuite() {
    folder_ = std::make_unique<windrel::testing::TempDir>();
    sample_ = std::make_unique<SampleJournal>();
    const Status written = sample_->Write(folder_->File("journal.db"));
    ASSERT_TRUE(written.IsOk()) << written.Reason();
  }
  static void TearDownTestSuite() {
    // The sample goes before the folder that holds its file.
    sample_.reset();
    folder_.reset();
  }
  void SetUp() override {
    const Status opened = reader_.Open(folder_->File("journal.db"));
    ASSERT_TRUE(opened.IsOk()) << opened.Reason();
  }

  // Fetches as a view scrolling to the end would; returns the number of fetches.
  static int FetchAll(QAbstractItemModel& model) {
    int fetches = 0;
    // An invalid index asks about the top level; a model that always offered more would keep this
    // loop from ending, which is why the failed-read test checks that it stops offering.
    while (model.canFetchMore({})) {
      model.fetchMore({});
      ++fetches;
    }
    return fetches;
  }
  static std::vector<std::int64_t> Numbers(const CoilListModel& model) {
    std::vector<std::int64_t> numbers;
    // Rows are read in the order the view shows them, so comparing with sample_->Coils also checks
    // newest first.
    for (int row = 0; row < model.rowCount(); ++row) numbers.push_back(model.CoilAt(row).number);
    return numbers;
  }
  static std::vector<std::int64_t> Ids(const EventListModel& model) {
    std::vector<std::int64_t> ids;
    for (int row = 0; row < model.rowCount(); ++row) ids.push_back(model.EventAt(row).id);
    return ids;
  }

  static inline std::unique_ptr<windrel::testing::TempDir> folder_;
  static inline std::unique_ptr<SampleJournal> sample_;
  JournalReader reader_;
};

TEST_F(JournalModels, CoilsComeNewestFirstAPageAtATime) {
  CoilListModel model(&reader_);
  // The total is known before any page beyond the first is fetched.
  EXPECT_EQ(model.TotalCount(), 450);
  // The first page comes with the model; the rest only when a view asks.
  EXPECT_EQ(model.rowCount(), CoilListModel::PAGE_SIZE);
  EXPECT_EQ(model.CoilAt(0).number, 450);
  EXPECT_TRUE(model.canFetchMore({}));
  model.fetchMore({});
  EXPECT_EQ(model.rowCount(), 2 * CoilListModel::PAGE_SIZE);
  // Two pages are in and one more fetch brings the rest, which holds only if the 450 coils fill
  // more than two pages and no more than three.
  EXPECT_EQ(FetchAll(model), 1);
  EXPECT_EQ(Numbers(model), sample_->Coils([](const CoilRecord&) { return true; }));
  EXPECT_TRUE(model.ReadFailure().isEmpty());
}

TEST_F(JournalModels, EventsComeNewestFirstAPageAtATime) {
  EventListModel model(&reader_);
  const auto all = sample_->Events([](const EventRecord&) { return true; });
  ASSERT_GT(all.size(), 3u * EventListModel::PAGE_SIZE);
  EXPECT_EQ(model.TotalCount(), static_cast<std::int64_t>(all.size()));
  EXPECT_EQ(model.rowCount(), EventListModel::PAGE_SIZE);
  // The first page comes with the model, so the integer division counts what is left: with three
  // and a half pages of events, three fetches bring pages two, three and the partial fourth.
  EXPECT_EQ(FetchAll(model), static_cast<int>(all.size()) / EventListModel::PAGE_SIZE);
  EXPECT_EQ(Ids(model), all);
}

struct CoilCase {
  const char* name;
  CoilFilter filter;
  std::function<bool(const CoilRecord&)> selects;
};

TEST_F(JournalModels, CoilFiltersSelectWhatTheyName) {
  const auto on = [](QDate date) {
    return [date](const CoilRecord& coil) { return testing::DayOf(coil.started) == date; };
  };
  const std::vector<CoilCase> cases = {
      {"all", CoilsOf({}), [](const CoilRecord&) { return true; }},
      // The first day keeps its last millisecond and leaves the next day's first.
      {"first day", CoilsOf(testing::FIRST_DAY), on(testing::FIRST_DAY)},
      {"second day", CoilsOf(testing::SECOND_DAY), on(testing::SECOND_DAY)},
      {"a day without coils", CoilsOf(testing::EMPTY_DAY), [](const CoilRecord&) { return false; }},
      {"recipe", CoilsOf({}, "Bobbin"),
       [](const CoilRecord& coil) { return coil.recipe == "Bobbin"; }},
      {"outcome abandoned", CoilsOf({}, "", Outcome::Abandoned),
       [](const CoilRecord& coil) { return coil.outcome == Outcome::Abandoned; }},
      {"outcome running", CoilsOf({}, "", Outcome::Running),
       [](const CoilRecord& coil) { return coil.outcome == Outcome::Running; }},
      {"day, recipe and outcome", CoilsOf(testing::SECOND_DAY, "Choke", Outcome::Completed),
       [](const CoilRecord& coil) {
         return testing::DayOf(coil.started) == testing::SECOND_DAY && coil.recipe == "Choke" &&
                coil.outcome == Outcome::Completed;
       }},
  };
  // One model serves every case, so each SetFilter must drop the rows the previous filter fetched.
  CoilListModel model(&reader_);
  for (const CoilCase& each : cases) {
    SCOPED_TRACE(each.name);
    model.SetFilter(each.filter);
    FetchAll(model);
    const std::vector<std::int64_t> expected = sample_->Coils(each.selects);
    EXPECT_EQ(Numbers(model), expected);
    EXPECT_EQ(model.TotalCount(), static_cast<std::int64_t>(expected.size()));
  }
  // The cases select something and leave something out, or they would prove little.
  EXPECT_EQ(sample_->Coils(on(testing::FIRST_DAY)).size(), 160u);
  // The second day's coils run newest first from 320 down to 161, the one after the first day's
  // last coil, 160.
  EXPECT_EQ(sample_->Coils(on(testing::SECOND_DAY)).front(), 320);
  EXPECT_EQ(sample_->Coils(on(testing::SECOND_DAY)).back(), 161);
}

struct EventCase {
  const char* name;
  EventFilter filter;
  std::function<bool(const EventRecord&)> selects;
};

TEST_F(JournalModels, EventFiltersSelectWhatTheyName) {
  const std::vector<EventCase> cases = {
      {"link", EventsOf({}, EventKind::Link),
       [](const EventRecord& event) { return event.kind == EventKind::Link; }},
      {"drive errors", EventsOf({}, EventKind::DriveError),
       [](const EventRecord& event) { return event.kind == EventKind::DriveError; }},
      {"one coil", EventsOf({}, {}, 85),
       [](const EventRecord& event) { return event.coil == std::int64_t{85}; }},
      {"last day's logins", EventsOf(testing::LAST_DAY, EventKind::Login),
       [](const EventRecord& event) {
         return event.kind == EventKind::Login && testing::DayOf(event.time) == testing::LAST_DAY;
       }},
      {"a day without events", EventsOf(testing::EMPTY_DAY, {}),
       [](const EventRecord&) { return false; }},
  };
  EventListModel model(&reader_);
  for (const EventCase& each : cases) {
    SCOPED_TRACE(each.name);
    model.SetFilter(each.filter);
    FetchAll(model);
    const std::vector<std::int64_t> expected = sample_->Events(each.selects);
    EXPECT_EQ(Ids(model), expected);
    EXPECT_EQ(model.TotalCount(), static_cast<std::int64_t>(expected.size()));
  }
  // Coil 85 has its two commands, a burst of link faults and a drive error.
  EXPECT_EQ(sample_->Events(cases[2].selects).size(), 4u);
}

// Qt's own checks of a model's contract; the tester fetches pages itself, as a view would. (It
// cannot watch a reset: it fetches while it still holds the reset for unfinished.)
TEST_F(JournalModels, KeepQtsModelContract) {
  CoilListModel coils(&reader_);
  EventListModel events(&reader_);
  // Fatal reporting stops the test at the first broken rule of the model's contract.
  QAbstractItemModelTester coilTester(&coils,
                                      QAbstractItemModelTester::FailureReportingMode::Fatal);
  QAbstractItemModelTester eventTester(&events,
                                       QAbstractItemModelTester::FailureReportingMode::Fatal);
  // More rows than one page shows that the testers fetched further pages themselves.
  EXPECT_GT(coils.rowCount(), CoilListModel::PAGE_SIZE);
  EXPECT_GT(events.rowCount(), EventListModel::PAGE_SIZE);
}

TEST_F(JournalModels, ASetFilterStartsAgainFromTheNewest) {
  CoilListModel model(&reader_);
  FetchAll(model);
  // The spies are made after FetchAll, so they count only what SetFilter emits.
  QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
  QSignalSpy restarted(&model, &JournalListModel::Restarted);
  model.SetFilter(CoilsOf({}, "", Outcome::Completed));
  EXPECT_EQ(reset.count(), 1);
  EXPECT_EQ(restarted.count(), 1);
  EXPECT_EQ(model.rowCount(), CoilListModel::PAGE_SIZE);
  // The newest completed coil: 450 still runs.
  EXPECT_EQ(model.CoilAt(0).number, 449);
  EXPECT_TRUE(model.canFetchMore({}));
}

TEST_F(JournalModels, CoilCellsReadAsAPersonReadsThem) {
  CoilListModel model(&reader_);
  FetchAll(model);
  const auto cell = [&model](std::int64_t number, int column) {
    // All 450 rows are fetched and numbers run from 450 down to 1 without a gap, so coil 450 is
    // row 0 and coil 1 is row 449; the next line checks that mapping.
    const int row = static_cast<int>(model.rowCount() - number);
    EXPECT_EQ(model.CoilAt(row).number, number);
    return model.data(model.index(row, column)).toString().toStdString();
  };
  // Coil 1: the first day at 06:00, three minutes and a second.
  EXPECT_EQ(cell(1, CoilListModel::NUMBER), "1");
  EXPECT_EQ(cell(1, CoilListModel::RECIPE), "Bobbin");
  EXPECT_EQ(cell(1, CoilListModel::OUTCOME), "Completed");
  EXPECT_EQ(cell(1, CoilListModel::STARTED), "2026-03-01 06:00:00");
  // An end on the same day as the start shows the clock alone.
  EXPECT_EQ(cell(1, CoilListModel::ENDED), "06:03:01");
  EXPECT_EQ(cell(1, CoilListModel::DURATION), "0:03:01");
  EXPECT_EQ(cell(1, CoilListModel::ROWS), "120");
  // No drive errors shows as an empty cell, not as 0.
  EXPECT_EQ(cell(1, CoilListModel::DRIVE_ERRORS), "");
  // Coil 10: a grid never saved, rows sent again and a link fault.
  EXPECT_EQ(cell(10, CoilListModel::RECIPE), "(not saved)");
  EXPECT_EQ(cell(10, CoilListModel::SENT_AGAIN), "2");
  EXPECT_EQ(cell(10, CoilListModel::LINK_FAULTS), "1");
  EXPECT_EQ(cell(11, CoilListModel::STALE), "1");
  EXPECT_EQ(cell(34, CoilListModel::DRIVE_ERRORS), "42");
  // Coil 160 ends on the next day: the whole time, not only the clock.
  EXPECT_EQ(cell(160, CoilListModel::STARTED), "2026-03-01 23:59:59");
  EXPECT_EQ(cell(160, CoilListModel::ENDED), "2026-03-02 00:02:59");
  // The newest still runs: no end, no duration.
  EXPECT_EQ(cell(450, CoilListModel::OUTCOME), "Running");
  EXPECT_EQ(cell(450, CoilListModel::ENDED), "");
  EXPECT_EQ(cell(450, CoilListModel::DURATION), "");
  // Every column needs a header a person can read.
  for (int column = 0; column < CoilListModel::COLUMN_COUNT; ++column) {
    EXPECT_FALSE(model.headerData(column, Qt::Horizontal).toString().isEmpty()) << column;
  }
}

TEST_F(JournalModels, EventCellsReadAsAPersonReadsThem) {
  EventListModel model(&reader_);
  model.SetFilter(EventsOf({}, {}, 5));
  // Coil 5's three events fit in the first page, so no fetch is needed.
  ASSERT_EQ(model.rowCount(), 3);
  // Newest first: the link burst, Cycle Start, RUN COIL.
  const auto cell = [&model](int row, int column) {
    return model.data(model.index(row, column)).toString().toStdString();
  };
  EXPECT_EQ(cell(0, EventListModel::TIME), "2026-03-01 06:20:30");
  EXPECT_EQ(cell(0, EventListModel::KIND), "Link");
  EXPECT_EQ(cell(0, EventListModel::COIL), "5");
  EXPECT_EQ(cell(0, EventListModel::TEXT), "no reply");
  // The link burst is one row that counts three occurrences, and its tooltip gives the time of the
  // first and the last.
  EXPECT_EQ(cell(0, EventListModel::COUNT), "3");
  EXPECT_EQ(model.data(model.index(0, EventListModel::COUNT), Qt::ToolTipRole).toString(),
            "3 times from 2026-03-01 06:20:30 to 2026-03-01 06:20:40");
  EXPECT_EQ(cell(2, EventListModel::TEXT), "RUN COIL");
  EXPECT_EQ(cell(2, EventListModel::KIND), "Command");

  model.SetFilter(EventsOf({}, EventKind::Station));
  ASSERT_GT(model.rowCount(), 0);
  // Station events belong to no coil, so their coil cell is empty.
  EXPECT_EQ(cell(0, EventListModel::COIL), "");
}

TEST_F(JournalModels, WithoutAJournalTheListsAreEmpty) {
  // Without a reader the models hold nothing, offer nothing to fetch and report no failure.
  CoilListModel coils(nullptr);
  EventListModel events(nullptr);
  EXPECT_EQ(coils.rowCount(), 0);
  EXPECT_EQ(events.rowCount(), 0);
  EXPECT_FALSE(coils.canFetchMore({}));
  EXPECT_FALSE(events.canFetchMore({}));
  EXPECT_EQ(coils.TotalCount(), 0);
  EXPECT_TRUE(coils.ReadFailure().isEmpty());
}

TEST_F(JournalModels, AFailedReadIsToldAndEndsTheList) {
  windrel::testing::TempDir dir;
  // A file of plain text where the database should be, so opening the reader fails.
  windrel::testing::WriteText(dir.Path() / "journal.db", "not a journal at all");
  JournalReader unreadable;
  ASSERT_FALSE(unreadable.Open(dir.File("journal.db")).IsOk());
  CoilListModel coils(&unreadable);
  QSignalSpy failed(&coils, &JournalListModel::ReadFailed);
  // The filter makes the model read again, and the read fails; the count is checked as at least
  // one, not exactly one.
  coils.SetFilter(CoilsOf({}, "Solenoid"));
  EXPECT_GE(failed.count(), 1);
  EXPECT_FALSE(coils.ReadFailure().isEmpty());
  EXPECT_EQ(coils.rowCount(), 0);
  // A view asking again and again would read again and again.
  EXPECT_FALSE(coils.canFetchMore({}));
}

}  // namespace
}  // namespace windrel::journal
