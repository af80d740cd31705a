/*
 * A table view for the recipe grid that keeps its one selected row in step with GridRows and turns
 * a second tap, or Enter, into RowActivated. Attach joins the two sides: the model's
 * SelectedRowChanged reaches MirrorSelection, and the view's own selection changes go to
 * GridRows::SelectRow. Each direction does nothing when the other side already agrees, so the two
 * never echo in a loop. The press, double-click and release handlers share pressOnSelectedRow_,
 * which is judged before the base class changes the selection.
 */
#include "RecipeGridView.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>

#include "GridRows.h"
#include "RecipeGridModel.h"
#include "TouchMetrics.h"
#include "TouchStyle.h"

namespace windrel {

RecipeGridView::RecipeGridView(QWidget* parent) : QTableView(parent) {
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setShowGrid(true);
  setWordWrap(false);
  setAlternatingRowColors(false);
  verticalHeader()->setVisible(false);
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setDefaultSectionSize(touch_metrics::ROW_HEIGHT);
  // Columns can be dragged into another order.
  horizontalHeader()->setSectionsMovable(true);
  horizontalHeader()->setStretchLastSection(true);
  horizontalHeader()->setHighlightSections(false);
  horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  horizontalHeader()->setMinimumHeight(touch_metrics::ROW_HEIGHT);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  const QColor back = touch_style::GRID_BACKGROUND;
  const QColor text = touch_style::GRID_TEXT_BACKGROUND;
  setStyleSheet(QStringLiteral("QTableView { background-color: %1; gridline-color: #5a5a5a; }"
                               "QTableView::item { background-color: %2; color: black; }"
                               "QTableView::item:selected { background-color: #1e3c8c;"
                               " color: white; }"
                               "QTableView::item:hover { background-color: #a0aadc; }")
                    .arg(back.name(), text.name()));
}

void RecipeGridView::Attach(GridRows& rows, RecipeGridModel& model) {
  rows_ = &rows;
  // selectionModel() exists only once a model is set, so the connection to it must follow
  // setModel.
  setModel(&model);
  connect(&model, &RecipeGridModel::SelectedRowChanged, this, &RecipeGridView::MirrorSelection);
  connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
    const QModelIndexList selected = selectionModel()->selectedRows();
    const int row = selected.isEmpty() ? -1 : selected.first().row();
    // Skipped when GridRows already holds this row, which ends the echo after MirrorSelection has
    // changed the view.
    if (rows_ && rows_->SelectedRow() != row) rows_->SelectRow(row);
  });
}

void RecipeGridView::MirrorSelection(int row) {
  const QModelIndexList selected = selectionModel()->selectedRows();
  const int shown = selected.isEmpty() ? -1 : selected.first().row();
  // Returning when the view already shows the row keeps the selectionChanged handler from firing
  // again.
  if (shown == row) return;
  if (row < 0) {
    selectionModel()->clearSelection();
  } else {
    selectionModel()->select(model()->index(row, 0),
                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  }
}

void RecipeGridView::ShowRow(int row) {
  if (row < 0 || row >= model()->rowCount()) return;
  const QModelIndex index = model()->index(row, 0);
  // NoUpdate moves the current index and leaves the selection as it is.
  selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
  scrollTo(index);
}

void RecipeGridView::mousePressEvent(QMouseEvent* event) {
  const int row = rowAt(static_cast<int>(event->position().y()));
  // This is judged before the base class selects the pressed row, so the tap that first selects a
  // row never activates it. rowAt gives -1 below the last row, and the row >= 0 test stops such a
  // tap from matching an empty selection of -1.
  pressOnSelectedRow_ = rows_ && row >= 0 && row == rows_->SelectedRow();
  QTableView::mousePressEvent(event);
}

void RecipeGridView::mouseReleaseEvent(QMouseEvent* event) {
  // The base class handles the release first; the tap then counts only if it ends on the row that
  // is still selected.
  QTableView::mouseReleaseEvent(event);
  const int row = rowAt(static_cast<int>(event->position().y()));
  if (event->button() == Qt::LeftButton && pressOnSelectedRow_ && rows_ &&
      row == rows_->SelectedRow()) {
    pressOnSelectedRow_ = false;
    emit RowActivated();
  }
}

void RecipeGridView::mouseDoubleClickEvent(QMouseEvent* event) {
  const int row = rowAt(static_cast<int>(event->position().y()));
  // For example, a first tap selects row 3 and does nothing more. The second tap arrives here,
  // finds row 3 selected, and its release emits RowActivated.
  pressOnSelectedRow_ = rows_ && row >= 0 && row == rows_->SelectedRow();
  QTableView::mouseDoubleClickEvent(event);
}

void RecipeGridView::keyPressEvent(QKeyEvent* event) {
  // Enter activates only while a row is selected, and is swallowed. Any other key, such as an
  // arrow that moves the selection, goes to the base class.
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && rows_ &&
      rows_->SelectedRow() >= 0) {
    emit RowActivated();
    return;
  }
  QTableView::keyPressEvent(event);
}

}  // namespace windrel
