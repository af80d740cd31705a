/*
 * Keeps a failed read's reason and signals it; successful statuses change nothing.
 */
#include "JournalListModel.h"

namespace windrel::journal {

void JournalListModel::Note(const Status& status) {
  if (status) return;
  readFailure_ = QString::fromStdString(status.Reason());
  emit ReadFailed(readFailure_);
}

}  // namespace windrel::journal
