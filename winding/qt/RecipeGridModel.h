// The recipe grid as a Qt table model: five left-aligned columns of cell texts over the grid's
// rows, which stay the one copy of the data. Every change made to the rows, by the row rules
// or by the window, reaches the views through this model.
#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <array>

#include "GridRows.h"

namespace windrel {

class RecipeGridModel : public QAbstractTableModel, private GridRowsObserver {
  Q_OBJECT

 public:
  explicit RecipeGridModel(GridRows& rows, QObject* parent = nullptr);
  ~RecipeGridModel() override;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  // Headings follow the control names of the columns; they stay left-aligned.
  void SetColumnHeading(int column, const QString& text);
  QString GetColumnHeading(int column) const;

 signals:
  // The grid's selected row changed (-1: none); the window mirrors it in its view.
  void SelectedRowChanged(int row);

 private:
  void RowsAboutToBeInserted(int first, int last) override;
  void RowsInserted() override;
  void RowsAboutToBeRemoved(int first, int last) override;
  void RowsRemoved() override;
  void AboutToReset() override;
  void Reset() override;
  void RowChanged(int row) override;
  void SelectionChanged(int row) override;

  GridRows& rows_;
  std::array<QString, GRID_COLUMNS> headings_;
};

}  // namespace windrel
