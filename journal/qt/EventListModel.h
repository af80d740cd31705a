// The journal's events as a table, newest first, fetched a page at a time as the view scrolls.
// A burst of the same fault is one row with its count.
#pragma once

#include "JournalReader.h"
#include "PagedListModel.h"

namespace windrel::journal {

class EventListModel : public PagedListModel<EventRecord, EventFilter> {
  Q_OBJECT

 public:
  enum Column { TIME, KIND, COIL, TEXT, COUNT, COLUMN_COUNT };

  // Reads at once over `reader`, which must outlive the model; null (no journal yet) keeps the
  // list empty.
  explicit EventListModel(const JournalReader* reader, QObject* parent = nullptr);
  // Asks `ask` for its pages; their answers come to Take.
  explicit EventListModel(Ask ask, QObject* parent = nullptr);

  // A fetched event; `row` must be below rowCount().
  const EventRecord& EventAt(int row) const;

  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;

  // An event's value in a column as the list shows it.
  static QString Text(const EventRecord& event, int column);
};

}  // namespace windrel::journal
