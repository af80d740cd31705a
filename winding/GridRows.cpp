/*
 * Keeps the grid's rows as cell texts, with one selection index, and tells the attached observer
 * before and after each change. Inserts and deletes shift the selection so that it stays on the
 * same row. Assign replaces every row and clears the selection. Writes and reads go through the
 * column formats of GridCells.
 */
#include "GridRows.h"

#include <algorithm>

namespace windrel {

bool GridRows::InsertRow(int pos) {
  if (pos < 0 || pos > RowCount() || RowCount() >= RECIPE_CAPACITY) return false;
  if (observer_) observer_->RowsAboutToBeInserted(pos, pos);
  rows_.insert(rows_.begin() + pos, GridRowTexts{});
  // A row inserted at or above the selection pushes it down by one: with row 2 selected, an insert
  // at 2 makes it 3. A selection of -1 never moves, since pos is at least 0.
  const bool moved = selected_ >= pos;
  if (moved) ++selected_;
  if (observer_) {
    observer_->RowsInserted();
    if (moved) observer_->SelectionChanged(selected_);
  }
  return true;
}

bool GridRows::DeleteRow(int pos) {
  if (pos < 0 || pos >= RowCount()) return false;
  if (observer_) observer_->RowsAboutToBeRemoved(pos, pos);
  rows_.erase(rows_.begin() + pos);
  // Like a list control: removing the selected row leaves nothing selected.
  const int before = selected_;
  if (selected_ == pos) {
    selected_ = -1;
  } else if (selected_ > pos) {
    --selected_;
  }
  if (observer_) {
    observer_->RowsRemoved();
    if (selected_ != before) observer_->SelectionChanged(selected_);
  }
  return true;
}

void GridRows::DeleteAllRows() {
  Assign(nullptr, 0);
}

bool GridRows::WriteRow(int i, const RecipeRow& row) {
  if (i < 0 || i >= RowCount()) return false;
  rows_[i] = FormatGridRow(row);
  if (observer_) observer_->RowChanged(i);
  return true;
}

RecipeRow GridRows::ReadRow(int i) const {
  if (i < 0 || i >= RowCount()) return {};
  return ParseGridRow(rows_[i]);
}

void GridRows::Assign(const RecipeRow* source, int count) {
  // A negative count gives an empty grid. A count above capacity keeps only the first
  // RECIPE_CAPACITY rows of source.
  count = std::clamp(count, 0, RECIPE_CAPACITY);
  if (observer_) observer_->AboutToReset();
  rows_.clear();
  rows_.reserve(count);
  for (int i = 0; i < count; ++i) rows_.push_back(FormatGridRow(source[i]));
  selected_ = -1;
  if (observer_) observer_->Reset();
}

void GridRows::SelectRow(int i) {
  const int next = (i >= 0 && i < RowCount()) ? i : -1;
  if (next == selected_) return;
  selected_ = next;
  if (observer_) observer_->SelectionChanged(selected_);
}

}  // namespace windrel
