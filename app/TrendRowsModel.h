// The rows of the recipe a coil was wound from, beside its trace: the row's number as the drive
// counts it (the number the chart marks), the Position it winds to and the speed it asks for,
// under the recipe grid's own headings for those columns.
#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <cstddef>
#include <span>
#include <vector>

#include "CoilRecipe.h"
#include "Status.h"

namespace windrel {

class TrendRowsModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  enum Column { ROW, POSITION, SPEED, COLUMNS };
  // The recipe grid's columns these show.
  static constexpr int POSITION_GRID_COLUMN = 0;
  static constexpr int SPEED_GRID_COLUMN = 2;

  explicit TrendRowsModel(QObject* parent = nullptr);

  void SetHeadings(const QString& position, const QString& speed);
  // The rows of the recipe file image `krm`; a refused image leaves no rows and says why.
  Status ShowRecipe(std::span<const std::byte> krm);
  void Clear();

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;

 private:
  std::vector<RecipeRow> rows_;
  QString headings_[COLUMNS];
};

}  // namespace windrel
