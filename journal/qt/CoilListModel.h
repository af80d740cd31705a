// The journal's coils as a table, newest first, fetched a page at a time as the view scrolls,
// so that a journal of a hundred thousand coils opens as fast as one of ten.
#pragma once

#include "JournalListModel.h"
#include "JournalReader.h"
#include "RecordPages.h"

namespace windrel::journal {

class CoilListModel : public JournalListModel {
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

  // `reader` must outlive the model; null (no journal yet) keeps the list empty.
  explicit CoilListModel(const JournalReader* reader, QObject* parent = nullptr);

  // Selects the coils shown and starts again from the newest.
  void SetFilter(const CoilFilter& filter);
  const CoilFilter& Filter() const { return filter_; }

  // A fetched coil; `row` must be below rowCount().
  const CoilRecord& CoilAt(int row) const;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;
  bool canFetchMore(const QModelIndex& parent) const override;
  void fetchMore(const QModelIndex& parent) override;

  // A coil's value in a column as the list shows it.
  static QString Text(const CoilRecord& coil, int column);

 private:
  const JournalReader* reader_;
  CoilFilter filter_;
  RecordPages<CoilRecord> pages_;
};

}  // namespace windrel::journal
