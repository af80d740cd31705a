// The recipe grid as the operator touches it: one selected row at a time, kept in step with the
// grid rows' own selection in both directions, and a row activated by a second tap on the
// selected row (a double tap is two taps) or by Enter.
#pragma once

#include <QTableView>

namespace windrel {

class GridRows;
class RecipeGridModel;

class RecipeGridView : public QTableView {
  Q_OBJECT

 public:
  explicit RecipeGridView(QWidget* parent = nullptr);

  // Shows `model` over `rows`; selections made on either side reach the other.
  void Attach(GridRows& rows, RecipeGridModel& model);

  // Highlights row `row` without selecting it and scrolls it into view.
  void ShowRow(int row);

 signals:
  void RowActivated();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  // The second press of a double tap arrives as a double click.
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void MirrorSelection(int row);

  GridRows* rows_ = nullptr;
  bool pressOnSelectedRow_ = false;
};

}  // namespace windrel
