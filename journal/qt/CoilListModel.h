// The journal's coils as a table, newest first, fetched a page at a time as the view scrolls,
// so that a journal of a hundred thousand coils opens as fast as one of ten.
#pragma once

#include "JournalReader.h"
#include "PagedListModel.h"

namespace windrel::journal {

class CoilListModel : public PagedListModel<CoilRecord, CoilFilter> {
  Q_OBJECT

 public:
  enum Column {
    NUMBER,
    RECIPE,
    OUTCOME,
    STARTED,
    ENDED,
    DURATION,
    ROWS,
    SENT_AGAIN,
    STALE,
    LINK_FAULTS,
    DRIVE_ERRORS,
    COLUMN_COUNT
  };

  // Reads at once over `reader`, which must outlive the model; null (no journal yet) keeps the
  // list empty.
  explicit CoilListModel(const JournalReader* reader, QObject* parent = nullptr);
  // Asks `ask` for its pages; their answers come to Take.
  explicit CoilListModel(Ask ask, QObject* parent = nullptr);

  // A fetched coil; `row` must be below rowCount().
  const CoilRecord& CoilAt(int row) const;

  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;

  // A coil's value in a column as the list shows it.
  static QString Text(const CoilRecord& coil, int column);
};

}  // namespace windrel::journal
