/*
 * Keeps a copy of a decoded recipe's rows and gives them to a table view as three columns: the
 * row's index, and the Position and speed texts that FormatGridRow makes for the recipe grid's
 * columns 0 and 2. ShowRecipe and Clear replace the rows inside a model reset, so an attached view
 * never reads a half-filled vector. The headings live in an array indexed by Column, and
 * headerDataChanged announces each change.
 */
#include "TrendRowsModel.h"

#include <memory>

#include "GridCells.h"
#include "RecipeFile.h"

namespace windrel {

TrendRowsModel::TrendRowsModel(QObject* parent) : QAbstractTableModel(parent) {
  headings_[ROW] = QStringLiteral("Row");
  // The Position and speed headings start as the grid's defaults until SetHeadings gives others.
  SetHeadings(QString::fromUtf8(DEFAULT_COLUMN_HEADINGS[POSITION_GRID_COLUMN]),
              QString::fromUtf8(DEFAULT_COLUMN_HEADINGS[SPEED_GRID_COLUMN]));
}

void TrendRowsModel::SetHeadings(const QString& position, const QString& speed) {
  headings_[POSITION] = position;
  headings_[SPEED] = speed;
  emit headerDataChanged(Qt::Horizontal, POSITION, SPEED);
}

Status TrendRowsModel::ShowRecipe(std::span<const std::byte> krm) {
  // The recipe's tables are large; it is needed only while its rows are copied out.
  auto recipe = std::make_unique<CoilRecipe>();
  const Status decoded = DecodeRecipe(krm, *recipe);
  // The reset runs even when decoding fails, so a refused image still empties the table. Rows are
  // copied only on success, from the first NumRows entries of RowData.
  beginResetModel();
  rows_.clear();
  if (decoded) rows_.assign(recipe->RowData.get(), recipe->RowData.get() + recipe->NumRows);
  endResetModel();
  return decoded;
}

void TrendRowsModel::Clear() {
  beginResetModel();
  rows_.clear();
  endResetModel();
}

int TrendRowsModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int TrendRowsModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : COLUMNS;
}

QVariant TrendRowsModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
  if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole) return {};
  const RecipeRow& row = rows_[static_cast<std::size_t>(index.row())];
  switch (index.column()) {
    case ROW:
      // This is the model row itself, so the first row reads 0.
      return QString::number(index.row());
    case POSITION:
      // Each cell formats the whole row and keeps one field, so a row's two cells format it twice.
      return QString::fromStdString(FormatGridRow(row)[POSITION_GRID_COLUMN]);
    case SPEED:
      return QString::fromStdString(FormatGridRow(row)[SPEED_GRID_COLUMN]);
    default:
      return {};
  }
}

QVariant TrendRowsModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
      section >= COLUMNS) {
    // Vertical headers, other roles and sections outside 0..COLUMNS-1 fall back to the base class.
    return QAbstractTableModel::headerData(section, orientation, role);
  }
  return headings_[section];
}

}  // namespace windrel
