// What the Production view's two lists share: the records fetched so far, newest first, and the
// next page after them. Each page starts below the key of the last record held (keyset paging),
// so a page costs the same at the end of a long journal as at its start, and records the
// writer adds meanwhile (newer, so above) never shift a page.
//
// A list asks for its pages and takes the answers as they come: read at once on the asking
// thread (over a reader), or by a query thread whose answers the window hands back later. Only
// the answers to the filter asked for last are taken; one of an earlier filter is dropped. While
// a new filter's first page is out, the list keeps showing what it showed, so that a day
// change never flashes an empty list.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "JournalListModel.h"
#include "JournalPages.h"

namespace windrel::journal {

template <typename RecordType, typename FilterType>
class PagedListModel : public JournalListModel {
 public:
  using Request = PageRequest<FilterType>;
  using Answer = PageAnswer<RecordType>;
  // Sends a request on; its answer comes to Take, at once or later. Empty: there is no
  // journal, and the list stays empty.
  using Ask = std::function<void(const Request& request)>;
  using Key = std::int64_t (*)(const RecordType&);

  // Selects the records shown and starts again from the newest. The count and the first page
  // come together, so the list shows records as soon as it is drawn.
  void SetFilter(const FilterType& filter) {
    filter_ = filter;
    ++ticket_;
    if (!ask_) {
      beginResetModel();
      records_.clear();
      exhausted_ = true;
      pageOut_ = false;
      SetTotalCount(0);
      ClearReadFailure();
      endResetModel();
      emit Restarted();
      return;
    }
    restartOut_ = true;
    pageOut_ = false;
    ask_(Request{ticket_, filter, 0, PAGE_SIZE, true});
  }
  const FilterType& Filter() const { return filter_; }

  // An answer to a request this list sent.
  void Take(Answer answer) {
    if (answer.ticket != ticket_) return;
    const bool lastPage = !answer.read || static_cast<int>(answer.records.size()) < PAGE_SIZE;
    if (restartOut_) {
      restartOut_ = false;
      beginResetModel();
      records_ = std::move(answer.records);
      exhausted_ = lastPage;
      SetTotalCount(answer.count);
      ClearReadFailure();
      endResetModel();
      Note(answer.counted);
      Note(answer.read);
      emit Restarted();
      return;
    }
    if (!pageOut_) return;
    pageOut_ = false;
    // A short page (or a failure) ends the list, so that a view never asks again and again for
    // what cannot be read.
    exhausted_ = lastPage;
    if (!answer.records.empty()) {
      const int first = rowCount();
      beginInsertRows({}, first, first + static_cast<int>(answer.records.size()) - 1);
      records_.insert(records_.end(), std::make_move_iterator(answer.records.begin()),
                      std::make_move_iterator(answer.records.end()));
      endInsertRows();
    }
    Note(answer.read);
  }

  // A request is out and its answer has not come yet.
  bool Reading() const { return restartOut_ || pageOut_; }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override {
    return parent.isValid() ? 0 : static_cast<int>(records_.size());
  }
  bool canFetchMore(const QModelIndex& parent) const override {
    return !parent.isValid() && !exhausted_ && !Reading();
  }
  void fetchMore(const QModelIndex& parent) override {
    if (!canFetchMore(parent)) return;
    pageOut_ = true;
    ask_(Request{ticket_, filter_, records_.empty() ? 0 : key_(records_.back()), PAGE_SIZE, false});
  }

 protected:
  PagedListModel(Ask ask, Key key, QObject* parent)
      : JournalListModel(parent), ask_(std::move(ask)), key_(key) {}

  const std::vector<RecordType>& Records() const { return records_; }

 private:
  const Ask ask_;
  const Key key_;
  FilterType filter_;
  std::vector<RecordType> records_;
  std::uint64_t ticket_ = 0;
  bool restartOut_ = false;
  bool pageOut_ = false;
  bool exhausted_ = true;
};

}  // namespace windrel::journal
