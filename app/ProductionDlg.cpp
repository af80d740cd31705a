/*
 * Builds the Production dialog: a day row, a Coils tab and an Events tab, each with filter
 * choices, a count and a list, and an Export button. When the journal file exists and opens, each
 * list model gets a request callback. The callback asks the query thread for a page, reads it
 * there with that thread's reader, and posts the answer back through PostCall. The dialog's
 * customEvent then hands the answer to the model on the dialog's thread. The recipe names are read
 * once in the same way. ApplyFilters turns the day and the combo choices into one filter per
 * model, and OnExport hands the current filter to BackgroundExport. A timer polls the export's
 * progress, its end is posted back to OnExported, and done cancels an export still under way.
 */
#include "ProductionDlg.h"

#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "CoilDetailsDlg.h"
#include "CoilListModel.h"
#include "EventListModel.h"
#include "JournalPages.h"
#include "JournalTexts.h"
#include "OperatorQuestions.h"
#include "PostedCall.h"
#include "ProductionExport.h"
#include "ProductionParts.h"
#include "TouchMetrics.h"
#include "TouchStyle.h"
#include "TrendsDlg.h"

namespace windrel {

namespace {

using journal::CoilListModel;
using journal::EventListModel;

// The Outcome choices, in this order, after "All outcomes"; each item's data is the enum's int,
// and -1 stands for all.
constexpr journal::Outcome OUTCOMES[] = {journal::Outcome::Completed, journal::Outcome::Abandoned,
                                         journal::Outcome::Interrupted, journal::Outcome::Running};
// The Event Kind choices, in this order, after "All kinds", with item data as for OUTCOMES.
constexpr journal::EventKind KINDS[] = {
    journal::EventKind::Link,     journal::EventKind::DriveError,   journal::EventKind::StaleRow,
    journal::EventKind::Message,  journal::EventKind::Command,      journal::EventKind::Login,
    journal::EventKind::Settings, journal::EventKind::Associations, journal::EventKind::Recipe,
    journal::EventKind::Station,
};

constexpr const char* EXPORT_TITLE = "Export To Folder";

// The query thread's slots: a list's newer page replaces its older one still waiting.
constexpr int COILS_SLOT = 0;
// Each asker uses its own slot number, so a coil page, an event page and the recipe names are
// never asked in the same slot.
constexpr int EVENTS_SLOT = 1;
// Asked once, from the constructor.
constexpr int NAMES_SLOT = 2;

// How often the export's progress is shown while it runs.
constexpr int EXPORT_PROGRESS_MS = 200;

// The channel of the answers posted to the dialog (see ThreadHandOver.h).
char PRODUCTION_ANSWERS = 0;

// The header's captions are UTF-8 C strings; this turns them into QStrings.
QString Q(const char* text) {
  return QString::fromUtf8(text);
}

// A combo box of choices with its label, the label naming it.
QComboBox* AddChoice(QHBoxLayout& row, const QString& caption, QWidget* parent) {
  // The label's object name is the caption plus " Label"; setBuddy ties it to the combo box, so
  // the label names the box.
  auto* label = new QLabel(caption, parent);
  label->setObjectName(caption + QStringLiteral(" Label"));
  auto* choice = new QComboBox(parent);
  NameByCaption(choice, caption);
  label->setBuddy(choice);
  // Tall enough to be touched, and wide enough for its longest item.
  choice->setMinimumHeight(touch_metrics::ADMIN_ROW_HEIGHT);
  choice->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  row.addWidget(label);
  row.addWidget(choice);
  row.addSpacing(touch_metrics::ADMIN_SPACING * 2);
  return choice;
}

// A right-aligned, plain-text label for a list's count, at least a button wide so the filter row
// keeps its layout as the number grows.
QLabel* MakeCountLabel(const QString& name, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setObjectName(name);
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  label->setMinimumWidth(touch_metrics::ADMIN_BUTTON_WIDTH);
  return label;
}

}  // namespace

// The file need not exist: a missing file leaves journalOpen_ false and no threads made, and the
// dialog opens as an empty view.
ProductionDlg::ProductionDlg(const std::string& journalPath, OperatorQuestions& questions,
                             QWidget* parent)
    : QDialog(parent),
      journalPath_(journalPath),
      questions_(questions),
      ownFolders_(QDir::homePath().toStdString()) {
  setWindowTitle(Q(PRODUCTION_CAPTION));
  NameByCaption(this, Q(PRODUCTION_CAPTION));
  // The touch font first, so that every control made below takes it.
  touch_style::ApplyTo(*this, QStringLiteral("QTabBar::tab { min-height: %1px; min-width: %2px;"
                                             " font-weight: bold; }"
                                             "QLabel#Day { font-weight: bold; }")
                                      .arg(touch_metrics::BUTTON_HEIGHT - 8)
                                      .arg(touch_metrics::ADMIN_BUTTON_WIDTH) +
                                  touch_style::FontSizeRule());

  // The reason the journal could not be opened; it stays empty when the file is simply not there.
  QString trouble;
  std::error_code error;
  // With an error code, a failed check returns false instead of throwing, so the file is treated
  // as absent.
  if (std::filesystem::exists(journalPath, error)) {
    const Status opened = reader_.Open(journalPath);
    // Only a successful Open makes the threads and the request callbacks below.
    journalOpen_ = opened.IsOk();
    if (!opened) {
      trouble = QStringLiteral("The production journal cannot be read: ") +
                QString::fromStdString(opened.Reason());
    }
  }
  // The query thread and the exporter each get the path, not reader_, so each reads with a reader
  // of its own.
  if (journalOpen_) {
    queries_ = std::make_unique<journal::JournalQueryThread>(journalPath_);
    exporter_ = std::make_unique<BackgroundExport>(journalPath_);
    // The page is read on the query thread, inside the asked lambda. Only the finished answer is
    // captured into the posted call, and the call is mutable so that the answer can be moved into
    // Take on the dialog's thread.
    coilModel_ = std::make_unique<CoilListModel>([this](const journal::CoilPageRequest& request) {
      queries_->Ask(
          COILS_SLOT, [this, request](const journal::JournalReader& reader, const Status& opened) {
            PostCall(*this, &PRODUCTION_ANSWERS,
                     [this, answer = journal::ReadPage(reader, request, opened)]() mutable {
                       coilModel_->Take(std::move(answer));
                     });
          });
    });
    // The same round trip as the coils, in the events' own slot.
    eventModel_ =
        std::make_unique<EventListModel>([this](const journal::EventPageRequest& request) {
          queries_->Ask(EVENTS_SLOT, [this, request](const journal::JournalReader& reader,
                                                     const Status& opened) {
            PostCall(*this, &PRODUCTION_ANSWERS,
                     [this, answer = journal::ReadPage(reader, request, opened)]() mutable {
                       eventModel_->Take(std::move(answer));
                     });
          });
        });
  } else {
    // Without a journal the models get no callback, so nothing asks the query thread, which was
    // never made.
    coilModel_ = std::make_unique<CoilListModel>(nullptr);
    eventModel_ = std::make_unique<EventListModel>(nullptr);
  }

  note_ = new QLabel(this);
  note_->setObjectName(QStringLiteral("Note"));
  note_->setTextFormat(Qt::PlainText);
  note_->setWordWrap(true);

  // Tab 0 is Coils and tab 1 is Events; OnExport chooses what to export by that order.
  tabs_ = new QTabWidget(this);
  tabs_->setObjectName(QStringLiteral("Lists"));
  tabs_->setAccessibleName(QStringLiteral("Lists"));
  tabs_->addTab(BuildCoilsPage(), QStringLiteral("Coils"));
  tabs_->addTab(BuildEventsPage(), QStringLiteral("Events"));

  // Export stays disabled from a started export until its end or until done.
  export_ = MakeCaptionButton(QStringLiteral("Export"), this);
  QPushButton* close = MakeCaptionButton(QStringLiteral("Close"), this);
  connect(export_, &QPushButton::clicked, this, &ProductionDlg::OnExport);
  // accept goes through done, so closing stops an export under way.
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  // What the export under way has written; shown only while it runs.
  exportState_ = new QLabel(this);
  exportState_->setObjectName(QStringLiteral("Export State"));
  exportState_->setTextFormat(Qt::PlainText);
  exportState_->hide();
  // Started by OnExport and stopped when the export ends or the dialog closes; each tick redraws
  // exportState_.
  exportProgress_ = new QTimer(this);
  exportProgress_->setInterval(EXPORT_PROGRESS_MS);
  connect(exportProgress_, &QTimer::timeout, this, &ProductionDlg::ShowExportProgress);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(export_);
  buttons->addWidget(exportState_);
  // The note takes all the spare width of the row.
  buttons->addWidget(note_, 1);
  buttons->addWidget(close);

  auto* page = new QVBoxLayout(this);
  page->setContentsMargins(8, 8, 8, 8);
  page->setSpacing(touch_metrics::ADMIN_SPACING);
  page->addWidget(BuildDayRow());
  page->addWidget(tabs_, 1);
  page->addLayout(buttons);

  // After the pages are built, since it measures dayShown_, coils_ and events_, and after ApplyTo,
  // so that it measures in the touch font.
  SizeToFont();

  // The recipes of the journal's coils, once read; a coil of a grid never saved has no name to
  // choose.
  recipe_->addItem(Q(ALL_RECIPES));
  // "All recipes" stays at index 0, which ApplyFilters reads as no recipe filter; the names come
  // later. namesOut_ keeps Busy true until ShowRecipeNames runs.
  if (journalOpen_) {
    namesOut_ = true;
    queries_->Ask(NAMES_SLOT, [this](const journal::JournalReader& reader, const Status& opened) {
      std::vector<std::string> names;
      // A failed open is passed on as the read's status, so that the reason reaches the note.
      const Status read = opened ? reader.RecipeNames(names) : opened;
      // The names are copied into the posted call, because the vector dies with this lambda on the
      // query thread.
      PostCall(*this, &PRODUCTION_ANSWERS, [this, names, read] { ShowRecipeNames(names, read); });
    });
  }

  connect(coilModel_.get(), &journal::JournalListModel::Restarted, this,
          &ProductionDlg::ShowCounts);
  connect(eventModel_.get(), &journal::JournalListModel::Restarted, this,
          &ProductionDlg::ShowCounts);
  connect(coilModel_.get(), &journal::JournalListModel::ReadFailed, this,
          &ProductionDlg::ShowReadFailure);
  connect(eventModel_.get(), &journal::JournalListModel::ReadFailed, this,
          &ProductionDlg::ShowReadFailure);
  // activated fires only on the operator's choice, not when code changes the index, so filling the
  // boxes does not refilter.
  for (QComboBox* choice : {recipe_, outcome_, kind_}) {
    connect(choice, &QComboBox::activated, this, &ProductionDlg::ApplyFilters);
  }
  connect(coils_, &QTableView::clicked, this,
          [this](const QModelIndex& index) { OnCoilTapped(index.row()); });

  // An open journal's counts come with the lists' first answers.
  if (!journalOpen_) {
    // A missing file shows "No coils journaled yet" in plain text; a failed open shows its reason
    // in red.
    ShowCounts();
    ShowNote(trouble.isEmpty() ? Q(NO_COILS_YET) : trouble, !trouble.isEmpty());
  }

  // The touch size, shrunk to the primary screen's free area when there is a screen.
  QSize size(touch_metrics::WINDOW_WIDTH, touch_metrics::WINDOW_HEIGHT);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    size = size.boundedTo(screen->availableSize());
  }
  resize(size);
}

ProductionDlg::~ProductionDlg() = default;

// True while either list is reading, the recipe names are out, or an export runs.
bool ProductionDlg::Busy() const {
  return coilModel_->Reading() || eventModel_->Reading() || namesOut_ || exporting_;
}

// RunPostedCall tells the sanitizer of the hand-over before reading the event; any other custom
// event goes to QDialog.
void ProductionDlg::customEvent(QEvent* event) {
  if (!RunPostedCall(event, &PRODUCTION_ANSWERS)) QDialog::customEvent(event);
}

// Cancels the export and puts its controls back. With exporting_ false, an end the export still
// posts is ignored by OnExported.
void ProductionDlg::done(int result) {
  if (exporting_) {
    exporter_->Cancel();
    exporting_ = false;
    exportProgress_->stop();
    exportState_->hide();
    export_->setEnabled(true);
  }
  QDialog::done(result);
}

// Runs on the dialog's thread. A failed read is shown in the note, and whatever names came are
// still added; empty names are skipped.
void ProductionDlg::ShowRecipeNames(const std::vector<std::string>& names, const Status& read) {
  namesOut_ = false;
  if (!read) ShowReadFailure(QString::fromStdString(read.Reason()));
  for (const std::string& name : names) {
    if (!name.empty()) recipe_->addItem(QString::fromStdString(name));
  }
}

QWidget* ProductionDlg::BuildDayRow() {
  auto* row = new QWidget(this);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  QPushButton* previous = MakeCaptionButton(QStringLiteral("Previous Day"), row);
  dayShown_ = new QLabel(row);
  dayShown_->setObjectName(QStringLiteral("Day"));
  dayShown_->setTextFormat(Qt::PlainText);
  dayShown_->setAlignment(Qt::AlignCenter);
  QPushButton* today = MakeCaptionButton(QStringLiteral("Today"), row);
  nextDay_ = MakeCaptionButton(QStringLiteral("Next Day"), row);
  QPushButton* allDays = MakeCaptionButton(QStringLiteral("All Days"), row);
  layout->addWidget(previous);
  layout->addWidget(dayShown_);
  layout->addWidget(nextDay_);
  layout->addStretch(1);
  layout->addWidget(today);
  layout->addWidget(allDays);

  // From all days, the day buttons start at today: the newest day of the list.
  connect(previous, &QPushButton::clicked, this,
          [this] { ShowDay(day_ ? day_->addDays(-1) : Today()); });
  // Capped at today, so Next Day never goes past the newest day.
  connect(nextDay_, &QPushButton::clicked, this,
          [this] { ShowDay(day_ ? std::min(day_->addDays(1), Today()) : Today()); });
  connect(today, &QPushButton::clicked, this, [this] { ShowDay(Today()); });
  connect(allDays, &QPushButton::clicked, this, [this] { ShowDay(std::nullopt); });
  // The dialog opens on all days, matching day_'s empty default.
  dayShown_->setText(Q(ALL_DAYS));
  dayShown_->setAccessibleName(dayShown_->text());
  return row;
}

QWidget* ProductionDlg::BuildCoilsPage() {
  auto* page = new QWidget(this);
  auto* filters = new QHBoxLayout;
  recipe_ = AddChoice(*filters, QStringLiteral("Recipe"), page);
  outcome_ = AddChoice(*filters, QStringLiteral("Outcome"), page);
  // -1 marks "all"; every outcome's data is its enum value, which ApplyFilters tests with >= 0.
  outcome_->addItem(Q(ALL_OUTCOMES), -1);
  for (const journal::Outcome outcome : OUTCOMES) {
    outcome_->addItem(journal::OutcomeLabel(outcome), static_cast<int>(outcome));
  }
  filters->addStretch(1);
  coilCount_ = MakeCountLabel(QStringLiteral("Coil Count"), page);
  filters->addWidget(coilCount_);
  coils_ = MakeJournalList(QStringLiteral("Coils"), coilModel_.get(), page);
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(6, 6, 6, 6);
  layout->addLayout(filters);
  layout->addWidget(coils_, 1);
  return page;
}

QWidget* ProductionDlg::BuildEventsPage() {
  auto* page = new QWidget(this);
  auto* filters = new QHBoxLayout;
  kind_ = AddChoice(*filters, QStringLiteral("Event Kind"), page);
  kind_->addItem(Q(ALL_KINDS), -1);
  for (const journal::EventKind kind : KINDS) {
    kind_->addItem(journal::EventKindLabel(kind), static_cast<int>(kind));
  }
  filters->addStretch(1);
  eventCount_ = MakeCountLabel(QStringLiteral("Event Count"), page);
  filters->addWidget(eventCount_);
  events_ = MakeJournalList(QStringLiteral("Events"), eventModel_.get(), page);
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(6, 6, 6, 6);
  layout->addLayout(filters);
  layout->addWidget(events_, 1);
  return page;
}

void ProductionDlg::SizeToFont() {
  // Wide enough for the longest day's name, so the buttons beside it never move.
  dayShown_->ensurePolished();
  dayShown_->setMinimumWidth(
      dayShown_->fontMetrics().horizontalAdvance(QStringLiteral("Wednesday, 30 September 2026")) +
      2 * touch_metrics::ADMIN_SPACING);
  // The coil list's columns take their widths from these sample texts in the touch font.
  WrapHeadings(*coils_);
  const QString time = QStringLiteral("2026-12-13 14:03:07");
  FitColumns(*coils_, {QStringLiteral("100000"), QStringLiteral("Solenoid 24"),
                       QStringLiteral("Interrupted"), time, QStringLiteral("14:03:07"),
                       QStringLiteral("10:00:00"), QStringLiteral("5000"), QString(), QString(),
                       QString(), QStringLiteral("1234, 5678")});
  FitColumns(*events_,
             {time, QStringLiteral("Associations"), QStringLiteral("100000"), QString(),
              QStringLiteral("100000")},
             EventListModel::TEXT);
}

// Reads now_, so a test's clock decides today too. The time point goes to milliseconds since the
// epoch, and QDateTime gives its local date.
QDate ProductionDlg::Today() const {
  const auto milliseconds =
      std::chrono::duration_cast<std::chrono::milliseconds>(now_().time_since_epoch()).count();
  return QDateTime::fromMSecsSinceEpoch(milliseconds).date();
}

// Stores the day, relabels the row in US English whatever the system's locale, and refilters both
// lists.
void ProductionDlg::ShowDay(std::optional<QDate> day) {
  day_ = day;
  const QLocale english(QLocale::English, QLocale::UnitedStates);
  dayShown_->setText(day ? english.toString(*day, QStringLiteral("dddd, d MMMM yyyy"))
                         : Q(ALL_DAYS));
  dayShown_->setAccessibleName(dayShown_->text());
  // Next Day works from all days, or from a day before today; on today it is disabled.
  nextDay_->setEnabled(!day || *day < Today());
  ApplyFilters();
}

// Rebuilds both filters from the day and the three combo boxes and restarts both lists with them.
void ProductionDlg::ApplyFilters() {
  // The note that no coil was ever journaled is for the lists as they first open.
  countsShown_ = true;
  // Setting countsShown_ first stops ShowCounts from reading a filtered list that is empty as a
  // journal with no coils.
  journal::CoilFilter coils;
  journal::EventFilter events;
  if (day_) {
    // LocalDay gives the local day's start and end, which are set on both lists alike.
    const journal::DayRange range = journal::LocalDay(*day_);
    coils.since = events.since = range.since;
    coils.until = events.until = range.until;
  }
  // Index 0 is "All recipes"; any other index filters by the recipe's text.
  if (recipe_->currentIndex() > 0) coils.recipe = recipe_->currentText().toStdString();
  if (const int outcome = outcome_->currentData().toInt(); outcome >= 0) {
    coils.outcome = static_cast<journal::Outcome>(outcome);
  }
  if (const int kind = kind_->currentData().toInt(); kind >= 0) {
    events.kind = static_cast<journal::EventKind>(kind);
  }
  // A filter does not change whether any coil was journaled, so that note stays; an earlier read
  // failure or other note is cleared.
  if (note_->text() != Q(NO_COILS_YET)) ShowNote({}, false);
  coilModel_->SetFilter(coils);
  eventModel_->SetFilter(events);
}

// Runs when either model restarts with a fresh count, and once from the constructor without a
// journal.
void ProductionDlg::ShowCounts() {
  coilCount_->setText(journal::CountText(coilModel_->TotalCount(), QStringLiteral("coil"),
                                         QStringLiteral("coils")));
  eventCount_->setText(journal::CountText(eventModel_->TotalCount(), QStringLiteral("event"),
                                          QStringLiteral("events")));
  coilCount_->setAccessibleName(coilCount_->text());
  eventCount_->setAccessibleName(eventCount_->text());
  // The first count of all the coils tells whether there are any at all.
  if (journalOpen_ && !countsShown_ && !coilModel_->Reading()) {
    countsShown_ = true;
    if (coilModel_->ReadFailure().isEmpty() && coilModel_->TotalCount() == 0) {
      ShowNote(Q(NO_COILS_YET), false);
    }
  }
}

void ProductionDlg::ShowReadFailure(const QString& reason) {
  ShowNote(reason, true);
}

// Trouble shows the text in dark red; otherwise the label has no style of its own.
void ProductionDlg::ShowNote(const QString& text, bool trouble) {
  note_->setText(text);
  note_->setAccessibleName(text);
  // A style sheet set again costs the label a polish of its own, on every day change.
  const QString style = trouble ? QStringLiteral("color: #b00000;") : QString();
  if (note_->styleSheet() != style) note_->setStyleSheet(style);
}

void ProductionDlg::OnCoilTapped(int row) {
  // Rows outside the model's count are ignored.
  if (row < 0 || row >= coilModel_->rowCount()) return;
  // The details are read with the window thread's reader_, and the dialog runs modal.
  CoilDetailsDlg details(reader_, coilModel_->CoilAt(row), this);
  // The lambda holds details by reference; that is valid because it can run only while exec below
  // runs and details lives.
  details.SetTrendsOpener([this, &details](std::int64_t coil) { OpenTrends(coil, &details); });
  details.exec();
}

void ProductionDlg::SetRowHeadings(const QString& position, const QString& speed) {
  positionHeading_ = position;
  speedHeading_ = speed;
}

// Trends opens modal over the coil's details, sharing the export folders; headings are passed only
// when the window set them.
void ProductionDlg::OpenTrends(std::int64_t coil, QWidget* over) {
  TrendsDlg trends(journalPath_, questions_, over);
  trends.SetExportFolders(*folders_);
  if (!positionHeading_.isEmpty()) trends.SetRowHeadings(positionHeading_, speedHeading_);
  trends.ShowCoil(coil);
  trends.exec();
}

// Exports the tab shown, with the filter its model holds; only one export runs at a time.
void ProductionDlg::OnExport() {
  if (exporting_) return;
  const bool coils = tabs_->currentIndex() == 0;
  const std::string what = coils ? "coils" : "events";
  if (!journalOpen_) {
    questions_.MessageBox("There are no " + what + " to export: " + NO_COILS_YET + ".",
                          PRODUCTION_CAPTION);
    return;
  }
  // An empty name means the operator left the folder chooser.
  const std::string folder = questions_.GetFolderName(EXPORT_TITLE, folders_->StartFolder());
  if (folder.empty()) return;
  ExportJob job;
  job.list = coils ? ProductionList::Coils : ProductionList::Events;
  job.coils = coilModel_->Filter();
  job.events = eventModel_->Filter();
  job.folder = folder;
  job.now = now_();
  // The end callback runs on the export's thread, so it only posts OnExported to the dialog's
  // thread.
  const bool started = exporter_->Start(
      std::move(job),
      [this](const Status& exported, const ExportResult& result) {
        PostCall(*this, &PRODUCTION_ANSWERS,
                 [this, exported, result] { OnExported(exported, result); });
      },
      exportPageHook_);
  // When the export does not start, nothing is marked under way.
  if (!started) return;
  exporting_ = true;
  exportWhat_ = what;
  exportFolder_ = folder;
  // The count of the list shown, when it has come for the filter exported.
  const bool counted = coils ? !coilModel_->Reading() : !eventModel_->Reading();
  // A list still reading may hold the count of an older filter, so the total is -1, unknown.
  exportTotal_ = !counted ? -1 : coils ? coilModel_->TotalCount() : eventModel_->TotalCount();
  export_->setEnabled(false);
  exportState_->show();
  ShowExportProgress();
  exportProgress_->start();
}

// Redraws the state label from the exporter's written count, every timer tick.
void ProductionDlg::ShowExportProgress() {
  if (!exporting_) return;
  const QString what = QString::fromStdString(exportWhat_);
  const std::int64_t written = exporter_->Written();
  // The larger of the total and the written count, so the total never reads below what was
  // written. chopped(1) gives the singular: "coils" becomes "coil".
  const QString count = journal::CountText(std::max(exportTotal_, written), what.chopped(1), what);
  const QLocale english(QLocale::English, QLocale::UnitedStates);
  // Records the writer added since the list was counted are exported too.
  const QString text = exportTotal_ < 0
                           ? QStringLiteral("Exporting %1").arg(count)
                           : QStringLiteral("Exporting %1 of %2")
                                 .arg(english.toString(static_cast<qlonglong>(written)), count);
  exportState_->setText(text);
  exportState_->setAccessibleName(text);
}

// Ignored when done already cancelled the export. The folder is remembered only when the export
// succeeds.
void ProductionDlg::OnExported(const Status& exported, const ExportResult& result) {
  if (!exporting_) return;
  exporting_ = false;
  exportProgress_->stop();
  exportState_->hide();
  export_->setEnabled(true);
  const std::string& what = exportWhat_;
  if (exported) {
    folders_->Used(exportFolder_);
    const QString count = journal::CountText(
        result.records, QString::fromStdString(what).chopped(1), QString::fromStdString(what));
    questions_.MessageBox("Exported " + count.toStdString() + " to " + result.path + ".",
                          PRODUCTION_CAPTION);
  } else {
    questions_.MessageBox("The " + what + " could not be exported: " + exported.Reason(),
                          PRODUCTION_CAPTION);
  }
}

}  // namespace windrel
