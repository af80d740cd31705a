// The records a list has fetched so far, newest first, and the next page after them. Each page
// starts below the key of the last record held (keyset paging), so a page costs the same at the
// end of a long journal as at its start, and records the writer adds meanwhile (newer, so
// above) never shift a page.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "Status.h"

namespace windrel::journal {

template <typename Record>
class RecordPages {
 public:
  // Reads up to `limit` records with a key below `below` (0: from the newest).
  using Read = std::function<Status(std::int64_t below, int limit, std::vector<Record>& out)>;
  using Key = std::int64_t (*)(const Record&);

  RecordPages(Key key, int pageSize) : key_(key), pageSize_(pageSize) {}

  // Forgets what was fetched; `read` empty: there is nothing to read.
  void Restart(Read read) {
    read_ = std::move(read);
    records_.clear();
    exhausted_ = !read_;
  }

  bool MoreToFetch() const { return !exhausted_; }

  // The next page, not yet added. A short page (or a failure) ends the list, so that a view
  // never asks again and again for what cannot be read.
  Status ReadNext(std::vector<Record>& page) {
    page.clear();
    if (exhausted_) return Status::Ok();
    const std::int64_t below = records_.empty() ? 0 : key_(records_.back());
    Status read = read_(below, pageSize_, page);
    if (!read) page.clear();
    if (!read || static_cast<int>(page.size()) < pageSize_) exhausted_ = true;
    return read;
  }

  void Append(std::vector<Record>&& page) {
    records_.insert(records_.end(), std::make_move_iterator(page.begin()),
                    std::make_move_iterator(page.end()));
  }

  const std::vector<Record>& Records() const { return records_; }

 private:
  Key key_;
  int pageSize_;
  Read read_;
  std::vector<Record> records_;
  bool exhausted_ = true;
};

}  // namespace windrel::journal
