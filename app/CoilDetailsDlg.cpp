/*
 * Builds a dialog for one journal coil. It shows a two-column grid of labelled record fields with
 * the recipe hash on a row of its own, a list of the cycle step marks, and a table of the reader's
 * events filtered to this coil through an EventListModel the dialog owns. Texts shared with the
 * coil list come from CoilListModel::Text, so both views agree. The Trends button stays hidden
 * until SetTrendsOpener supplies a callback, which a click calls with the coil number stored at
 * construction.
 */
#include "CoilDetailsDlg.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStringList>
#include <QTableView>
#include <QVBoxLayout>

#include "CoilListModel.h"
#include "EventListModel.h"
#include "JournalTexts.h"
#include "ProductionParts.h"
#include "TouchMetrics.h"
#include "TouchStyle.h"

namespace windrel {

namespace {

using journal::CoilListModel;
using journal::CoilRecord;

// Joins the numbers with ", ", or gives "none" for an empty vector: {3, 7} becomes "3, 7".
template <typename Number>
QString NumberList(const std::vector<Number>& numbers) {
  QStringList texts;
  for (const Number number : numbers) texts << QString::number(number);
  return texts.isEmpty() ? QStringLiteral("none") : texts.join(QStringLiteral(", "));
}

struct Field {
  QString caption;
  QString value;
};

// One caption and value per record field, in display order. Columns the coil list also shows are
// formatted by CoilListModel::Text, so the same coil reads the same in both places. A coil without
// an end time reads "not yet".
std::vector<Field> FieldsOf(const CoilRecord& coil) {
  const auto column = [&coil](int which) { return CoilListModel::Text(coil, which); };
  return {
      {QStringLiteral("Number"), column(CoilListModel::NUMBER)},
      {QStringLiteral("Recipe"), column(CoilListModel::RECIPE)},
      {QStringLiteral("Outcome"), column(CoilListModel::OUTCOME)},
      {QStringLiteral("Started"), column(CoilListModel::STARTED)},
      {QStringLiteral("Ended"),
       coil.ended ? journal::LocalTimeText(*coil.ended) : QStringLiteral("not yet")},
      {QStringLiteral("Duration"), column(CoilListModel::DURATION)},
      {QStringLiteral("Coils"), QString::number(coil.numCoils)},
      {QStringLiteral("Direction"), journal::DirectionLabel(coil.direction)},
      {QStringLiteral("Layers"), QString::number(coil.layers)},
      {QStringLiteral("Home Position"), QString::number(coil.home, 'f', 2)},
      {QStringLiteral("Tensions"), NumberList(coil.tensions)},
      {QStringLiteral("Rows"), QString::number(coil.rows)},
      {QStringLiteral("Rows Streamed"), QString::number(coil.rowsStreamed)},
      {QStringLiteral("Rows Sent Again"), QString::number(coil.rowsSentAgain)},
      {QStringLiteral("Stale Rows"), QString::number(coil.rowsStale)},
      {QStringLiteral("Link Faults"), QString::number(coil.linkFaults)},
      {QStringLiteral("Drive Errors"), NumberList(coil.driveErrors)},
  };
}

// A caption and its value, the value named by the caption for tools and screen readers.
void AddField(QGridLayout& grid, int row, int column, const Field& field, QWidget* parent) {
  // Object names come from the caption: the value label is named by the caption itself, and the
  // caption label adds " Label", so each caption should appear once per dialog.
  auto* caption = new QLabel(field.caption + QStringLiteral(":"), parent);
  caption->setObjectName(field.caption + QStringLiteral(" Label"));
  auto* value = new QLabel(field.value, parent);
  value->setObjectName(field.caption);
  value->setAccessibleName(field.caption);
  value->setAccessibleDescription(field.value);
  value->setTextFormat(Qt::PlainText);
  value->setTextInteractionFlags(Qt::TextSelectableByMouse);
  // The dialog's style rule selects labels with this property inside a group box and makes them
  // bold.
  value->setProperty("value", true);
  caption->setBuddy(value);
  grid.addWidget(caption, row, column * 2);
  grid.addWidget(value, row, column * 2 + 1);
}

}  // namespace

CoilDetailsDlg::CoilDetailsDlg(const journal::JournalReader& reader, const CoilRecord& coil,
                               QWidget* parent)
    : QDialog(parent), number_(coil.number) {
  const QString title = QStringLiteral("Coil %1").arg(coil.number);
  setWindowTitle(title);
  NameByCaption(this, title);
  // The touch font first, so that every control made below takes it.
  touch_style::ApplyTo(*this, QStringLiteral("QGroupBox QLabel[value=\"true\"] "
                                             "{ font-weight: bold; }") +
                                  touch_style::FontSizeRule());

  auto* record = new QGroupBox(QStringLiteral("Record"), this);
  NameByCaption(record, record->title());
  auto* grid = new QGridLayout(record);
  grid->setHorizontalSpacing(touch_metrics::ADMIN_SPACING);
  // Only the value columns 1 and 3 stretch, so the captions in columns 0 and 2 keep their natural
  // width.
  grid->setColumnStretch(1, 1);
  grid->setColumnStretch(3, 1);
  const std::vector<Field> fields = FieldsOf(coil);
  // Rows per column, rounded up. The 17 fields give half = 9, so fields 0–8 fill grid columns 0–1
  // and fields 9–16 fill columns 2–3 in rows 0–7.
  const int half = static_cast<int>(fields.size() + 1) / 2;
  for (int i = 0; i < static_cast<int>(fields.size()); ++i) {
    AddField(*grid, i % half, i / half, fields[static_cast<std::size_t>(i)], record);
  }
  // The hash is long: a row of its own across the group.
  const Field sha{QStringLiteral("Recipe SHA-256"), QString::fromStdString(coil.recipeSha256)};
  auto* shaRow = new QGridLayout;
  shaRow->setHorizontalSpacing(touch_metrics::ADMIN_SPACING);
  AddField(*shaRow, 0, 0, sha, record);
  shaRow->setColumnStretch(1, 1);
  // Row `half` is the first free row below the taller left column, and the hash row spans all four
  // grid columns there.
  grid->addLayout(shaRow, half, 0, 1, 4);

  auto* steps = new QListWidget(this);
  NameByCaption(steps, QStringLiteral("Cycle Steps"));
  for (const journal::CoilMarkRecord& mark : coil.marks) {
    steps->addItem(journal::LocalClockText(mark.time) + QStringLiteral("  ") +
                   journal::CoilMarkLabel(mark.kind));
  }
  // A placeholder line, so a coil without marks still shows why its list is empty.
  if (coil.marks.empty()) steps->addItem(QStringLiteral("No cycle steps"));
  auto* stepsGroup = new QGroupBox(QStringLiteral("Cycle Steps"), this);
  stepsGroup->setObjectName(QStringLiteral("Cycle Steps Group"));
  auto* stepsLayout = new QVBoxLayout(stepsGroup);
  stepsLayout->addWidget(steps);
  stepsGroup->setMinimumWidth(220);

  journal::EventFilter filter;
  filter.coil = coil.number;
  events_ = std::make_unique<journal::EventListModel>(&reader);
  // The filter is set before TotalCount is read for the group title, so the title counts this
  // coil's events.
  events_->SetFilter(filter);
  auto* eventsGroup =
      new QGroupBox(QStringLiteral("Events: ") + journal::CountText(events_->TotalCount(),
                                                                    QStringLiteral("event"),
                                                                    QStringLiteral("events")),
                    this);
  eventsGroup->setObjectName(QStringLiteral("Coil Events Group"));
  QTableView* list = MakeJournalList(QStringLiteral("Coil Events"), events_.get(), eventsGroup);
  auto* eventsLayout = new QVBoxLayout(eventsGroup);
  eventsLayout->addWidget(list);

  trends_ = MakeCaptionButton(QStringLiteral("Trends"), this);
  // The button is hidden until SetTrendsOpener is called. The click handler still checks
  // openTrends_, so a click without a callback does nothing.
  trends_->setVisible(false);
  connect(trends_, &QPushButton::clicked, this, [this] {
    if (openTrends_) openTrends_(number_);
  });
  QPushButton* close = MakeCaptionButton(QStringLiteral("Close"), this);
  connect(close, &QPushButton::clicked, this, &QDialog::accept);

  auto* top = new QHBoxLayout;
  top->addWidget(record, 1);
  top->addWidget(stepsGroup);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(trends_);
  buttons->addStretch(1);
  buttons->addWidget(close);
  auto* page = new QVBoxLayout(this);
  page->setContentsMargins(8, 8, 8, 8);
  page->addLayout(top);
  page->addWidget(eventsGroup, 1);
  page->addLayout(buttons);

  // Sample texts, one per event column, that FitColumns measures for the column widths. The first
  // has the full shape of a date and time.
  const QString time = QStringLiteral("2026-12-13 14:03:07");
  FitColumns(*list,
             {time, QStringLiteral("Associations"), QStringLiteral("100000"), QString(),
              QStringLiteral("100000")},
             journal::EventListModel::TEXT);
  // Slightly smaller than the touch window size in each direction.
  resize(touch_metrics::WINDOW_WIDTH - 24, touch_metrics::WINDOW_HEIGHT - 24);
}

// Defined here, where EventListModel is a complete type, because the header only declares it ahead
// for the unique_ptr member.
CoilDetailsDlg::~CoilDetailsDlg() = default;

void CoilDetailsDlg::SetTrendsOpener(std::function<void(std::int64_t coil)> open) {
  openTrends_ = std::move(open);
  // An empty function hides the button again.
  trends_->setVisible(static_cast<bool>(openTrends_));
}

}  // namespace windrel
