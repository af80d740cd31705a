/*
 * Shows the journal's coil records as an eleven-column table over PagedListModel, which keeps the
 * fetched records and pages them by coil number. Given a reader, the model asks for a page by
 * reading it at once and handing the answer straight to Take. Given an Ask, answers come whenever
 * the asker delivers them. The delegated constructor's SetFilter sends the first request, and data
 * renders a record through Text for display, tooltips and alignment.
 */
#include "CoilListModel.h"

#include <QStringList>

#include "JournalTexts.h"

namespace windrel::journal {

namespace {

// The paging key: each later page starts below the number of the last coil fetched.
std::int64_t NumberOf(const CoilRecord& coil) {
  return coil.number;
}

// Indexed by Column, so the order here must follow the enum's.
const char* const HEADINGS[CoilListModel::COLUMN_COUNT] = {
    "Number", "Recipe",     "Outcome", "Started",     "Ended",        "Duration",
    "Rows",   "Sent again", "Stale",   "Link faults", "Drive errors",
};

}  // namespace

CoilListModel::CoilListModel(const JournalReader* reader, QObject* parent)
    : CoilListModel(reader ? Ask([this, reader](const CoilPageRequest& request) {
                      Take(ReadPage(*reader, request));
                    })
                           : Ask(),
                    parent) {}

CoilListModel::CoilListModel(Ask ask, QObject* parent)
    : PagedListModel(std::move(ask), NumberOf, parent) {
  // An empty filter starts the list; over a reader the first page has already been taken when this
  // returns, since the Ask calls Take before returning.
  SetFilter({});
}

const CoilRecord& CoilListModel::CoilAt(int row) const {
  // at() throws rather than reading past the records fetched.
  return Records().at(static_cast<std::size_t>(row));
}

int CoilListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : COLUMN_COUNT;
}

QString CoilListModel::Text(const CoilRecord& coil, int column) {
  switch (column) {
    case NUMBER:
      return QString::number(coil.number);
    case RECIPE:
      return coil.recipe.empty() ? QStringLiteral("(not saved)")
                                 : QString::fromStdString(coil.recipe);
    case OUTCOME:
      return OutcomeLabel(coil.outcome);
    case STARTED:
      return LocalTimeText(coil.started);
    case ENDED:
      // A coil still running has no end, so its end and duration cells stay empty.
      return coil.ended ? EndTimeText(coil.started, *coil.ended) : QString();
    case DURATION:
      return coil.ended ? DurationText(coil.started, *coil.ended) : QString();
    case ROWS:
      return QString::number(coil.rows);
    case SENT_AGAIN:
      return QString::number(coil.rowsSentAgain);
    case STALE:
      return QString::number(coil.rowsStale);
    case LINK_FAULTS:
      return QString::number(coil.linkFaults);
    case DRIVE_ERRORS: {
      QStringList codes;
      // Codes in their stored order, so 12 then 7 give "12, 7".
      for (const std::int64_t code : coil.driveErrors) codes << QString::number(code);
      return codes.join(QStringLiteral(", "));
    }
    default:
      return {};
  }
}

QVariant CoilListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const CoilRecord& coil = CoilAt(index.row());
  switch (role) {
    case Qt::DisplayRole:
      return Text(coil, index.column());
    case Qt::ToolTipRole:
      // The cell may show only the clock time, so the tooltip gives the whole date and time.
      if (index.column() == ENDED && coil.ended) return LocalTimeText(*coil.ended);
      return Text(coil, index.column());
    case Qt::TextAlignmentRole: {
      const int column = index.column();
      // Relies on ROWS through LINK_FAULTS being adjacent in Column; the drive-error list stays
      // left.
      const bool number = column == NUMBER || (column >= ROWS && column <= LINK_FAULTS);
      return QVariant::fromValue((number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    }
    default:
      return {};
  }
}

QVariant CoilListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
      section >= COLUMN_COUNT) {
    return QAbstractTableModel::headerData(section, orientation, role);
  }
  return QString::fromLatin1(HEADINGS[section]);
}

}  // namespace windrel::journal
