/*
 * Presents GridRows as a read-only Qt table model. The model registers itself as the rows'
 * observer when it is built and clears that when it is destroyed. It answers Qt's queries from the
 * rows' cells and its own column headings, and turns each observer call into the matching Qt
 * begin/end or changed signal. Qt needs each insertion, removal or reset bracketed, so the rows
 * must make the "about to" call before the change and the closing call after it.
 */
#include "RecipeGridModel.h"

namespace windrel {

namespace {

constexpr Qt::Alignment CELL_ALIGNMENT = Qt::AlignLeft | Qt::AlignVCenter;

}  // namespace

RecipeGridModel::RecipeGridModel(GridRows& rows, QObject* parent)
    : QAbstractTableModel(parent), rows_(rows) {
  for (int column = 0; column < GRID_COLUMNS; ++column) {
    headings_[column] = QString::fromUtf8(DEFAULT_COLUMN_HEADINGS[column]);
  }
  // From here on, the rows report their changes to this model.
  rows_.SetObserver(this);
}

RecipeGridModel::~RecipeGridModel() {
  // Detaches the model before it is gone.
  rows_.SetObserver(nullptr);
}

int RecipeGridModel::rowCount(const QModelIndex& parent) const {
  // A flat table: only the invisible root has rows; any real index has no children.
  return parent.isValid() ? 0 : rows_.RowCount();
}

int RecipeGridModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : GRID_COLUMNS;
}

QVariant RecipeGridModel::data(const QModelIndex& index, int role) const {
  // Rejects indexes out of range, from another model, or below the top level.
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
    return {};
  }
  switch (role) {
    case Qt::DisplayRole:
      return QString::fromStdString(rows_.Cell(index.row(), index.column()));
    case Qt::TextAlignmentRole:
      return QVariant::fromValue(CELL_ALIGNMENT);
    default:
      return {};
  }
}

QVariant RecipeGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  // Vertical headers and out-of-range sections fall back to Qt's defaults, such as row numbers.
  if (orientation != Qt::Horizontal || section < 0 || section >= GRID_COLUMNS) {
    return QAbstractTableModel::headerData(section, orientation, role);
  }
  switch (role) {
    case Qt::DisplayRole:
      return headings_[section];
    case Qt::TextAlignmentRole:
      return QVariant::fromValue(CELL_ALIGNMENT);
    default:
      return {};
  }
}

Qt::ItemFlags RecipeGridModel::flags(const QModelIndex& index) const {
  // Cells change only through the touch coil setup, never by typing into the view.
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

void RecipeGridModel::SetColumnHeading(int column, const QString& text) {
  // The same text again emits nothing, so views do not repaint for it.
  if (column < 0 || column >= GRID_COLUMNS || headings_[column] == text) return;
  headings_[column] = text;
  emit headerDataChanged(Qt::Horizontal, column, column);
}

QString RecipeGridModel::GetColumnHeading(int column) const {
  if (column < 0 || column >= GRID_COLUMNS) return {};
  return headings_[column];
}

void RecipeGridModel::RowsAboutToBeInserted(int first, int last) {
  beginInsertRows(QModelIndex(), first, last);
}
void RecipeGridModel::RowsInserted() {
  endInsertRows();
}
void RecipeGridModel::RowsAboutToBeRemoved(int first, int last) {
  beginRemoveRows(QModelIndex(), first, last);
}
void RecipeGridModel::RowsRemoved() {
  endRemoveRows();
}
void RecipeGridModel::AboutToReset() {
  beginResetModel();
}
void RecipeGridModel::Reset() {
  endResetModel();
}
void RecipeGridModel::RowChanged(int row) {
  // One signal spans the whole row, columns 0 to GRID_COLUMNS - 1.
  emit dataChanged(index(row, 0), index(row, GRID_COLUMNS - 1));
}
void RecipeGridModel::SelectionChanged(int row) {
  emit SelectedRowChanged(row);
}

}  // namespace windrel
