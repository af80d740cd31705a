// The journal's events as a table, newest first, fetched a page at a time as the view scrolls.
// A burst of the same fault is one row with its count.
#pragma once

#include "JournalListModel.h"
#include "JournalReader.h"
#include "RecordPages.h"

namespace windrel::journal {

class EventListModel : public JournalListModel {
  Q_OBJECT

 public:
  enum Column { TIME, KIND, COIL, TEXT, COUNT, COLUMN_COUNT };

  // `reader` must outlive the model; null (no journal yet) keeps the list empty.
  explicit EventListModel(const JournalReader* reader, QObject* parent = nullptr);

  // Selects the events shown and starts again from the newest.
  void SetFilter(const EventFilter& filter);
  const EventFilter& Filter() const { return filter_; }

  // A fetched event; `row` must be below rowCount().
  const EventRecord& EventAt(int row) const;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;
  bool canFetchMore(const QModelIndex& parent) const override;
  void fetchMore(const QModelIndex& parent) override;

  // An event's value in a column as the list shows it.
  static QString Text(const EventRecord& event, int column);

 private:
  const JournalReader* reader_;
  EventFilter filter_;
  RecordPages<EventRecord> pages_;
};

}  // namespace windrel::journal
