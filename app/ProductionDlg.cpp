#include "ProductionDlg.h"

#include <QApplication>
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
#include <QVBoxLayout>
#include <filesystem>
#include <system_error>

#include "CoilDetailsDlg.h"
#include "CoilListModel.h"
#include "EventListModel.h"
#include "JournalTexts.h"
#include "OperatorQuestions.h"
#include "ProductionExport.h"
#include "ProductionParts.h"
#include "TouchMetrics.h"
#include "TouchStyle.h"
#include "TrendsDlg.h"

namespace windrel {

namespace {

using journal::CoilListModel;
using journal::EventListModel;

constexpr journal::Outcome OUTCOMES[] = {journal::Outcome::Completed, journal::Outcome::Abandoned,
                                         journal::Outcome::Interrupted, journal::Outcome::Running};
constexpr journal::EventKind KINDS[] = {
    journal::EventKind::Link,     journal::EventKind::DriveError,   journal::EventKind::StaleRow,
    journal::EventKind::Message,  journal::EventKind::Command,      journal::EventKind::Login,
    journal::EventKind::Settings, journal::EventKind::Associations, journal::EventKind::Recipe,
    journal::EventKind::Station,
};

// Where a USB stick appears; the folder chooser starts there when there is one.
constexpr const char* MEDIA_FOLDER = "/media";
constexpr const char* EXPORT_TITLE = "Export To Folder";

QString Q(const char* text) {
  return QString::fromUtf8(text);
}

// A combo box of choices with its label, the label naming it.
QComboBox* AddChoice(QHBoxLayout& row, const QString& caption, QWidget* parent) {
  auto* label = new QLabel(caption, parent);
  label->setObjectName(caption + QStringLiteral(" Label"));
  auto* choice = new QComboBox(parent);
  NameByCaption(choice, caption);
  label->setBuddy(choice);
  choice->setMinimumHeight(touch_metrics::ADMIN_ROW_HEIGHT);
  choice->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  row.addWidget(label);
  row.addWidget(choice);
  row.addSpacing(touch_metrics::ADMIN_SPACING * 2);
  return choice;
}

QLabel* MakeCountLabel(const QString& name, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setObjectName(name);
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  label->setMinimumWidth(touch_metrics::ADMIN_BUTTON_WIDTH);
  return label;
}

}  // namespace

ProductionDlg::ProductionDlg(const std::string& journalPath, OperatorQuestions& questions,
                             QWidget* parent)
    : QDialog(parent), journalPath_(journalPath), questions_(questions) {
  setWindowTitle(Q(PRODUCTION_CAPTION));
  NameByCaption(this, Q(PRODUCTION_CAPTION));
  // The touch font first, so that every control made below takes it.
  touch_style::ApplyTo(*this, QStringLiteral("QTabBar::tab { min-height: %1px; min-width: %2px;"
                                             " font-weight: bold; }"
                                             "QLabel#Day { font-weight: bold; }")
                                      .arg(touch_metrics::BUTTON_HEIGHT - 8)
                                      .arg(touch_metrics::ADMIN_BUTTON_WIDTH) +
                                  touch_style::FontSizeRule());

  QString trouble;
  std::error_code error;
  if (std::filesystem::exists(journalPath, error)) {
    const Status opened = reader_.Open(journalPath);
    journalOpen_ = opened.IsOk();
    if (!opened) {
      trouble = QStringLiteral("The production journal cannot be read: ") +
                QString::fromStdString(opened.Reason());
    }
  }
  const journal::JournalReader* reader = journalOpen_ ? &reader_ : nullptr;
  coilModel_ = std::make_unique<CoilListModel>(reader);
  eventModel_ = std::make_unique<EventListModel>(reader);

  note_ = new QLabel(this);
  note_->setObjectName(QStringLiteral("Note"));
  note_->setTextFormat(Qt::PlainText);
  note_->setWordWrap(true);

  tabs_ = new QTabWidget(this);
  tabs_->setObjectName(QStringLiteral("Lists"));
  tabs_->setAccessibleName(QStringLiteral("Lists"));
  tabs_->addTab(BuildCoilsPage(), QStringLiteral("Coils"));
  tabs_->addTab(BuildEventsPage(), QStringLiteral("Events"));

  QPushButton* exportList = MakeCaptionButton(QStringLiteral("Export"), this);
  QPushButton* close = MakeCaptionButton(QStringLiteral("Close"), this);
  connect(exportList, &QPushButton::clicked, this, &ProductionDlg::OnExport);
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(exportList);
  buttons->addWidget(note_, 1);
  buttons->addWidget(close);

  auto* page = new QVBoxLayout(this);
  page->setContentsMargins(8, 8, 8, 8);
  page->setSpacing(touch_metrics::ADMIN_SPACING);
  page->addWidget(BuildDayRow());
  page->addWidget(tabs_, 1);
  page->addLayout(buttons);

  SizeToFont();

  // The recipes of the journal's coils; a coil of a grid never saved has no name to choose.
  recipe_->addItem(Q(ALL_RECIPES));
  std::vector<std::string> names;
  if (journalOpen_) {
    if (const Status read = reader_.RecipeNames(names); !read) {
      trouble = QString::fromStdString(read.Reason());
    }
  }
  for (const std::string& name : names) {
    if (!name.empty()) recipe_->addItem(QString::fromStdString(name));
  }

  connect(coilModel_.get(), &journal::JournalListModel::Restarted, this,
          &ProductionDlg::ShowCounts);
  connect(eventModel_.get(), &journal::JournalListModel::Restarted, this,
          &ProductionDlg::ShowCounts);
  connect(coilModel_.get(), &journal::JournalListModel::ReadFailed, this,
          &ProductionDlg::ShowReadFailure);
  connect(eventModel_.get(), &journal::JournalListModel::ReadFailed, this,
          &ProductionDlg::ShowReadFailure);
  for (QComboBox* choice : {recipe_, outcome_, kind_}) {
    connect(choice, &QComboBox::activated, this, &ProductionDlg::ApplyFilters);
  }
  connect(coils_, &QTableView::clicked, this,
          [this](const QModelIndex& index) { OnCoilTapped(index.row()); });

  ShowCounts();
  if (!trouble.isEmpty()) {
    ShowReadFailure(trouble);
  } else if (!coilModel_->ReadFailure().isEmpty()) {
    ShowReadFailure(coilModel_->ReadFailure());
  } else if (!eventModel_->ReadFailure().isEmpty()) {
    ShowReadFailure(eventModel_->ReadFailure());
  } else if (coilModel_->TotalCount() == 0) {
    note_->setText(Q(NO_COILS_YET));
  }
  note_->setAccessibleName(note_->text());

  QSize size(touch_metrics::WINDOW_WIDTH, touch_metrics::WINDOW_HEIGHT);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    size = size.boundedTo(screen->availableSize());
  }
  resize(size);
}

ProductionDlg::~ProductionDlg() = default;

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
  connect(nextDay_, &QPushButton::clicked, this,
          [this] { ShowDay(day_ ? std::min(day_->addDays(1), Today()) : Today()); });
  connect(today, &QPushButton::clicked, this, [this] { ShowDay(Today()); });
  connect(allDays, &QPushButton::clicked, this, [this] { ShowDay(std::nullopt); });
  dayShown_->setText(Q(ALL_DAYS));
  dayShown_->setAccessibleName(dayShown_->text());
  return row;
}

QWidget* ProductionDlg::BuildCoilsPage() {
  auto* page = new QWidget(this);
  auto* filters = new QHBoxLayout;
  recipe_ = AddChoice(*filters, QStringLiteral("Recipe"), page);
  outcome_ = AddChoice(*filters, QStringLiteral("Outcome"), page);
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

QDate ProductionDlg::Today() const {
  const auto milliseconds =
      std::chrono::duration_cast<std::chrono::milliseconds>(now_().time_since_epoch()).count();
  return QDateTime::fromMSecsSinceEpoch(milliseconds).date();
}

void ProductionDlg::ShowDay(std::optional<QDate> day) {
  day_ = day;
  const QLocale english(QLocale::English, QLocale::UnitedStates);
  dayShown_->setText(day ? english.toString(*day, QStringLiteral("dddd, d MMMM yyyy"))
                         : Q(ALL_DAYS));
  dayShown_->setAccessibleName(dayShown_->text());
  nextDay_->setEnabled(!day || *day < Today());
  ApplyFilters();
}

void ProductionDlg::ApplyFilters() {
  journal::CoilFilter coils;
  journal::EventFilter events;
  if (day_) {
    const journal::DayRange range = journal::LocalDay(*day_);
    coils.since = events.since = range.since;
    coils.until = events.until = range.until;
  }
  if (recipe_->currentIndex() > 0) coils.recipe = recipe_->currentText().toStdString();
  if (const int outcome = outcome_->currentData().toInt(); outcome >= 0) {
    coils.outcome = static_cast<journal::Outcome>(outcome);
  }
  if (const int kind = kind_->currentData().toInt(); kind >= 0) {
    events.kind = static_cast<journal::EventKind>(kind);
  }
  if (note_->text() != Q(NO_COILS_YET)) note_->clear();
  coilModel_->SetFilter(coils);
  eventModel_->SetFilter(events);
}

void ProductionDlg::ShowCounts() {
  coilCount_->setText(journal::CountText(coilModel_->TotalCount(), QStringLiteral("coil"),
                                         QStringLiteral("coils")));
  eventCount_->setText(journal::CountText(eventModel_->TotalCount(), QStringLiteral("event"),
                                          QStringLiteral("events")));
  coilCount_->setAccessibleName(coilCount_->text());
  eventCount_->setAccessibleName(eventCount_->text());
}

void ProductionDlg::ShowReadFailure(const QString& reason) {
  note_->setText(reason);
  note_->setAccessibleName(reason);
  note_->setStyleSheet(QStringLiteral("color: #b00000;"));
}

void ProductionDlg::OnCoilTapped(int row) {
  if (row < 0 || row >= coilModel_->rowCount()) return;
  CoilDetailsDlg details(reader_, coilModel_->CoilAt(row), this);
  details.SetTrendsOpener([this, &details](std::int64_t coil) { OpenTrends(coil, &details); });
  details.exec();
}

void ProductionDlg::SetRowHeadings(const QString& position, const QString& speed) {
  positionHeading_ = position;
  speedHeading_ = speed;
}

void ProductionDlg::OpenTrends(std::int64_t coil, QWidget* over) {
  TrendsDlg trends(journalPath_, questions_, over);
  if (!positionHeading_.isEmpty()) trends.SetRowHeadings(positionHeading_, speedHeading_);
  trends.ShowCoil(coil);
  trends.exec();
}

void ProductionDlg::OnExport() {
  const bool coils = tabs_->currentIndex() == 0;
  const std::string what = coils ? "coils" : "events";
  if (!journalOpen_) {
    questions_.MessageBox("There are no " + what + " to export: " + NO_COILS_YET + ".",
                          PRODUCTION_CAPTION);
    return;
  }
  const std::string folder = questions_.GetFolderName(
      EXPORT_TITLE, ExportStartFolder(MEDIA_FOLDER, QDir::homePath().toStdString()));
  if (folder.empty()) return;
  ExportResult result;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const Status exported =
      coils ? ExportCoils(reader_, coilModel_->Filter(), folder, now_(), result)
            : ExportEvents(reader_, eventModel_->Filter(), folder, now_(), result);
  QApplication::restoreOverrideCursor();
  if (exported) {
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
