// The recipe grid's rows: the operator's working copy of the recipe, kept as the cell texts
// the grid shows. It never holds more than RECIPE_CAPACITY rows, so any capture fits the
// recipe. A view follows it through GridRowsObserver.
#pragma once

#include <vector>

#include "CoilRecipe.h"
#include "GridCells.h"

namespace windrel {

// Told about every change, before and after, so that a model can announce it to its views.
class GridRowsObserver {
 public:
  virtual ~GridRowsObserver() = default;
  virtual void RowsAboutToBeInserted(int first, int last) = 0;
  virtual void RowsInserted() = 0;
  virtual void RowsAboutToBeRemoved(int first, int last) = 0;
  virtual void RowsRemoved() = 0;
  virtual void AboutToReset() = 0;
  virtual void Reset() = 0;
  virtual void RowChanged(int row) = 0;
  virtual void SelectionChanged(int row) = 0;
};

class GridRows {
 public:
  int RowCount() const { return static_cast<int>(rows_.size()); }
  const std::string& Cell(int row, int column) const { return rows_[row][column]; }
  const GridRowTexts& Row(int row) const { return rows_[row]; }

  // Inserts an empty row at `pos` (0..RowCount()). False when `pos` is out of range or the
  // grid already holds RECIPE_CAPACITY rows.
  bool InsertRow(int pos);
  // Deletes row `pos`; false when there is no such row.
  bool DeleteRow(int pos);
  void DeleteAllRows();

  // Sets the five cells of row i in the column formats; false when there is no row i.
  bool WriteRow(int i, const RecipeRow& row);
  // Row i read back from its cells; a zero row when there is no row i.
  RecipeRow ReadRow(int i) const;

  // Replaces every row with the first `count` rows of `source`, in order (at most
  // RECIPE_CAPACITY). Leaves no row selected.
  void Assign(const RecipeRow* source, int count);

  // The single selected row, or -1.
  int SelectedRow() const { return selected_; }
  // Selects row i, or nothing when i is -1 or out of range.
  void SelectRow(int i);

  // At most one observer; nullptr detaches it.
  void SetObserver(GridRowsObserver* observer) { observer_ = observer; }

 private:
  std::vector<GridRowTexts> rows_;
  int selected_ = -1;
  GridRowsObserver* observer_ = nullptr;
};

}  // namespace windrel
