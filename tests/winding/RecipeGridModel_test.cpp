/*
 * Tests a Qt table model that shows GridRows as five read-only, left-aligned columns with editable
 * headings. SignalLog records every change signal together with the row count the model reports
 * when it fires. This lets the tests check that each "about to" signal comes before the row data
 * changes and each "done" signal comes after. Changes are driven through the row rules
 * (FillGridFromRecipe, AddRow, DeleteRow, SelectRow, InsertRow), never through the model itself.
 * The last test checks that the GridRows can still be used after the model over it is destroyed.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "GridRules.h"
#include "RecipeCapture.h"
#include "RecipeGridModel.h"
#include "RecipeTestSupport.h"

namespace windrel {
namespace {

// Records the model's change signals with the row count the model reported at that moment, so
// the order of "about to" and "done" against the data is visible.
class SignalLog {
 public:
  // Every connection pushes into entries_ from inside the signal, so the entries keep the exact
  // order in which the model emitted.
  explicit SignalLog(RecipeGridModel& model) : model_(model) {
    LogRows(&QAbstractItemModel::rowsAboutToBeInserted, "about to insert");
    LogRows(&QAbstractItemModel::rowsInserted, "inserted");
    LogRows(&QAbstractItemModel::rowsAboutToBeRemoved, "about to remove");
    LogRows(&QAbstractItemModel::rowsRemoved, "removed");
    QObject::connect(&model, &QAbstractItemModel::modelAboutToBeReset,
                     [this] { Add("about to reset", -1, -1); });
    QObject::connect(&model, &QAbstractItemModel::modelReset, [this] { Add("reset", -1, -1); });
    QObject::connect(
        &model, &QAbstractItemModel::dataChanged,
        [this](const QModelIndex& from, const QModelIndex& to) {
          // Logs the changed column span and row span; for example "changed 0..4 3-3" means all
          // five columns of row 3.
          Add("changed " + std::to_string(from.column()) + ".." + std::to_string(to.column()),
              from.row(), to.row());
        });
    QObject::connect(&model, &QAbstractItemModel::headerDataChanged,
                     [this](Qt::Orientation orientation, int first, int last) {
                       Add(orientation == Qt::Horizontal ? "heading" : "vertical heading", first,
                           last);
                     });
    QObject::connect(&model, &RecipeGridModel::SelectedRowChanged,
                     [this](int row) { Add("selected", row, row); });
  }

  // Returns and clears the log, so each check sees only the signals fired since the previous Take.
  std::vector<std::string> Take() { return std::exchange(entries_, {}); }

 private:
  // A template, because the four row signals have different member-pointer types but share the
  // (parent, first, last) arguments.
  template <typename RowSignal>
  void LogRows(RowSignal signal, const char* what) {
    QObject::connect(&model_, signal, [this, what](const QModelIndex&, int first, int last) {
      Add(what, first, last);
    });
  }

  // rowCount is read at emission time; "about to insert 3-3 rows=3" followed by "inserted 3-3
  // rows=4" shows the count changing between the two signals.
  void Add(const std::string& what, int first, int last) {
    entries_.push_back(what + " " + std::to_string(first) + "-" + std::to_string(last) +
                       " rows=" + std::to_string(model_.rowCount()));
  }

  RecipeGridModel& model_;
  std::vector<std::string> entries_;
};

QString Text(const RecipeGridModel& model, int row, int column) {
  return model.data(model.index(row, column)).toString();
}

TEST(RecipeGridModel, ShowsTheCellsInFiveLeftAlignedColumns) {
  GridRows rows;
  RecipeGridModel model(rows);
  EXPECT_EQ(model.rowCount(), 0);
  EXPECT_EQ(model.columnCount(), 5);

  CoilRecipe recipe;
  recipe.NumRows = 2;
  // Only row 1 gets values; row 0 keeps the recipe's default row.
  recipe.RowData[1] = {12.34f, 0.0125f, 1500.0f, 40.0f, 2.375f};
  FillGridFromRecipe(recipe, rows);

  ASSERT_EQ(model.rowCount(), 2);
  // The formats differ per column: 12.34 shows one decimal as "12.3", pitch four, spindle one,
  // turns one, move three.
  const char* expected[] = {"12.3", "0.0125", "1500.0", "40.0", "2.375"};
  for (int column = 0; column < 5; ++column) {
    EXPECT_EQ(Text(model, 1, column), expected[column]);
    // Only the horizontal bits are compared, so any vertical alignment passes.
    EXPECT_EQ(model.data(model.index(1, column), Qt::TextAlignmentRole).value<Qt::Alignment>() &
                  Qt::AlignHorizontal_Mask,
              Qt::AlignLeft);
  }
  // A zero pitch keeps its four decimals rather than collapsing to "0".
  EXPECT_EQ(Text(model, 0, 1), "0.0000");
  // An out-of-range row or column returns an invalid QVariant instead of failing.
  EXPECT_FALSE(model.data(model.index(2, 0)).isValid());
  EXPECT_FALSE(model.data(model.index(0, 5)).isValid());
  EXPECT_FALSE(model.flags(model.index(0, 0)).testFlag(Qt::ItemIsEditable));
  EXPECT_TRUE(model.flags(model.index(0, 0)).testFlag(Qt::ItemIsSelectable));
  // A table has no children below its cells.
  EXPECT_EQ(model.rowCount(model.index(0, 0)), 0);
  EXPECT_EQ(model.columnCount(model.index(0, 0)), 0);
}

TEST(RecipeGridModel, HeadingsStartAtTheDefaultsAndFollowTheControlNames) {
  GridRows rows;
  RecipeGridModel model(rows);
  SignalLog log(model);
  const char* defaults[] = {"Position (Turns)", "Pitch (IN. Per Turn)", "Spindle (RPM)",
                            "#Turns/Layer", "Move/Position(IN.)"};
  for (int column = 0; column < 5; ++column) {
    EXPECT_EQ(model.headerData(column, Qt::Horizontal).toString(), defaults[column]);
    EXPECT_EQ(model.GetColumnHeading(column), defaults[column]);
  }

  model.SetColumnHeading(3, "Windungen/Lage");
  // Setting the same text a second time emits nothing, and columns 5 and -1 are out of range, so
  // exactly one heading signal is expected.
  model.SetColumnHeading(3, "Windungen/Lage");  // unchanged: no repaint
  model.SetColumnHeading(5, "ignored");
  model.SetColumnHeading(-1, "ignored");
  EXPECT_EQ(log.Take(), std::vector<std::string>{"heading 3-3 rows=0"});
  EXPECT_EQ(model.headerData(3, Qt::Horizontal).toString(), "Windungen/Lage");
  EXPECT_EQ(model.headerData(3, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>() &
                Qt::AlignHorizontal_Mask,
            Qt::AlignLeft);
  // Reading an out-of-range heading gives an empty string.
  EXPECT_EQ(model.GetColumnHeading(5), QString());
}

TEST(RecipeGridModel, AnnouncesEveryChangeTheRowRulesMake) {
  GridRows rows;
  RecipeGridModel model(rows);
  SignalLog log(model);

  CoilRecipe recipe;
  recipe.NumRows = 3;
  FillGridFromRecipe(recipe, rows);
  // Filling from a recipe reloads the whole table as a reset, not as row inserts.
  EXPECT_EQ(log.Take(),
            (std::vector<std::string>{"about to reset -1--1 rows=0", "reset -1--1 rows=3"}));

  ASSERT_EQ(AddRow(rows, true).outcome, AddRowOutcome::Added);
  // AddRow emits the insert pair first, then dataChanged over all five columns of the new row, so
  // its values arrive after the row exists.
  EXPECT_EQ(log.Take(),
            (std::vector<std::string>{"about to insert 3-3 rows=3", "inserted 3-3 rows=4",
                                      "changed 0..4 3-3 rows=4"}));

  rows.SelectRow(1);
  ASSERT_EQ(DeleteRow(rows, true), DeleteRowOutcome::Deleted);
  // The selection is cleared to -1 only after "removed", when the row count is already 3.
  EXPECT_EQ(log.Take(),
            (std::vector<std::string>{"selected 1-1 rows=4", "about to remove 1-1 rows=4",
                                      "removed 1-1 rows=3", "selected -1--1 rows=3"}));

  rows.SelectRow(2);
  rows.InsertRow(0);
  // Inserting above the selected row moves the selection from 2 to 3, announced after "inserted",
  // so it still marks the same row.
  EXPECT_EQ(log.Take(),
            (std::vector<std::string>{"selected 2-2 rows=3", "about to insert 0-0 rows=3",
                                      "inserted 0-0 rows=4", "selected 3-3 rows=4"}));
}

TEST(RecipeGridModel, RowsOutliveTheModel) {
  GridRows rows;
  {
    RecipeGridModel model(rows);
    AddRow(rows, true);
  }
  // With the model gone the rows must not call back into it.
  EXPECT_EQ(AddRow(rows, true).outcome, AddRowOutcome::Added);
  rows.SelectRow(0);
  EXPECT_EQ(DeleteRow(rows, true), DeleteRowOutcome::Deleted);
  // One row is added inside the scope, one after it, and one deleted, which leaves 1.
  EXPECT_EQ(rows.RowCount(), 1);
}

}  // namespace
}  // namespace windrel
