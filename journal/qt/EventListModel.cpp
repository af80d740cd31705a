/*
 * Shows the journal's event records as a five-column table over PagedListModel, paged by event id.
 * A reader is wrapped in an Ask that reads each page at once and hands it to Take, and the
 * delegated constructor's SetFilter sends the first request. data renders records through Text and
 * gives a burst's span as a tooltip.
 */
#include "EventListModel.h"

#include "JournalTexts.h"

namespace windrel::journal {

namespace {

// The paging key: the next page starts below the id of the last event fetched.
std::int64_t IdOf(const EventRecord& event) {
  return event.id;
}

const char* const HEADINGS[EventListModel::COLUMN_COUNT] = {"Time", "Kind", "Coil", "Text",
                                                            "Count"};

}  // namespace

EventListModel::EventListModel(const JournalReader* reader, QObject* parent)
    : EventListModel(reader ? Ask([this, reader](const EventPageRequest& request) {
                       Take(ReadPage(*reader, request));
                     })
                            : Ask(),
                     parent) {}

EventListModel::EventListModel(Ask ask, QObject* parent)
    : PagedListModel(std::move(ask), IdOf, parent) {
  // With an empty Ask this leaves the list empty and exhausted at once.
  SetFilter({});
}

const EventRecord& EventListModel::EventAt(int row) const {
  return Records().at(static_cast<std::size_t>(row));
}

int EventListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : COLUMN_COUNT;
}

QString EventListModel::Text(const EventRecord& event, int column) {
  switch (column) {
    case TIME:
      return LocalTimeText(event.time);
    case KIND:
      return EventKindLabel(event.kind);
    case COIL:
      // An event tied to no coil leaves the cell empty.
      return event.coil ? QString::number(*event.coil) : QString();
    case TEXT:
      return QString::fromStdString(event.text);
    case COUNT:
      return QString::number(event.count);
    default:
      return {};
  }
}

QVariant EventListModel::data(const QModelIndex& index, int role) const {
  // Rows not fetched yet give nothing rather than reaching EventAt.
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const EventRecord& event = EventAt(index.row());
  switch (role) {
    case Qt::DisplayRole:
      return Text(event, index.column());
    case Qt::ToolTipRole:
      // A burst: when it began and when it was last seen.
      if ((index.column() == TIME || index.column() == COUNT) && event.count > 1) {
        // With a count of 3 this reads "3 times from" the first time "to" the last one.
        return QStringLiteral("%1 times from %2 to %3")
            .arg(event.count)
            .arg(LocalTimeText(event.time), LocalTimeText(event.lastTime));
      }
      return Text(event, index.column());
    case Qt::TextAlignmentRole: {
      const bool number = index.column() == COIL || index.column() == COUNT;
      return QVariant::fromValue((number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    }
    default:
      return {};
  }
}

QVariant EventListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
      section >= COLUMN_COUNT) {
    return QAbstractTableModel::headerData(section, orientation, role);
  }
  return QString::fromLatin1(HEADINGS[section]);
}

}  // namespace windrel::journal
