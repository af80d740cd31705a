// What the Production view's two lists share: the count of what their filter selects, and the
// reason a read failed, told once as it happens rather than as an empty list.
#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <cstdint>

#include "Status.h"

namespace windrel::journal {

class JournalListModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  // Records a page brings; a view asks for the next page as it scrolls to the end.
  static constexpr int PAGE_SIZE = 200;

  using QAbstractTableModel::QAbstractTableModel;

  // How many records the filter selects in all, fetched or not.
  std::int64_t TotalCount() const { return totalCount_; }
  // Empty while reading goes well; else why the last read failed.
  const QString& ReadFailure() const { return readFailure_; }

 signals:
  // The filter changed and the list starts again; TotalCount() is the new count.
  void Restarted();
  void ReadFailed(const QString& reason);

 protected:
  void SetTotalCount(std::int64_t count) { totalCount_ = count; }
  void ClearReadFailure() { readFailure_.clear(); }
  // Keeps and tells a failure; success passes through.
  void Note(const Status& status);

 private:
  std::int64_t totalCount_ = 0;
  QString readFailure_;
};

}  // namespace windrel::journal
