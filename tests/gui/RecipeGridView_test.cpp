// The recipe grid model behind a real QTableView: the view must see every row change the grid
// rules make, and the model must keep Qt's model contract while they happen.
#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QTableView>
#include <QtTest>

#include "CoilRecipe.h"
#include "GridRows.h"
#include "GridRules.h"
#include "RecipeCapture.h"
#include "RecipeGridModel.h"

using windrel::GridRows;
using windrel::RecipeGridModel;

// Grid rows behind their model, shown in a view, with Qt's model checker watching the model.
struct ShownGrid {
  ShownGrid() {
    view.setModel(&model);
    view.show();
  }

  GridRows rows;
  RecipeGridModel model{rows};
  QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::QtTest};
  QTableView view;
};

class RecipeGridViewTest : public QObject {
  Q_OBJECT

 private slots:
  void viewFollowsAddAndDelete() {
    ShownGrid grid;
    GridRows& rows = grid.rows;
    const QTableView& view = grid.view;

    QCOMPARE(windrel::AddRow(rows, true).outcome, windrel::AddRowOutcome::Added);
    QCOMPARE(windrel::AddRow(rows, true).outcome, windrel::AddRowOutcome::Added);
    // The vertical header counts what the view was told, so a change without its signals shows.
    QCOMPARE(view.verticalHeader()->count(), 2);
    QCOMPARE(view.model()->index(1, 1).data().toString(), QStringLiteral("0.0000"));
    QCOMPARE(view.model()->index(1, 4).data().toString(), QStringLiteral("0.000"));

    rows.SelectRow(0);
    QCOMPARE(windrel::DeleteRow(rows, true), windrel::DeleteRowOutcome::Deleted);
    QCOMPARE(view.verticalHeader()->count(), 1);
    // The grid never loses its last row, and the view must not either.
    QCOMPARE(windrel::DeleteRow(rows, true) == windrel::DeleteRowOutcome::Deleted, false);
    QCOMPARE(view.verticalHeader()->count(), 1);
  }

  void viewShowsALoadedRecipeInItsOrder() {
    windrel::CoilRecipe recipe;
    recipe.NumRows = 3;
    for (int i = 0; i < 3; ++i) {
      recipe.RowData[i] = {12.34f * static_cast<float>(i + 1), 0.0125f, 300.0f, 80.0f, 1.25f};
    }
    ShownGrid grid;
    const QTableView& view = grid.view;

    windrel::FillGridFromRecipe(recipe, grid.rows);
    QCOMPARE(view.verticalHeader()->count(), 3);
    const QStringList firstColumn{view.model()->index(0, 0).data().toString(),
                                  view.model()->index(1, 0).data().toString(),
                                  view.model()->index(2, 0).data().toString()};
    QCOMPARE(firstColumn, (QStringList{"12.3", "24.7", "37.0"}));
    QCOMPARE(view.model()->index(2, 1).data().toString(), QStringLiteral("0.0125"));
  }

  void headingsReachTheHeaderView() {
    GridRows rows;
    RecipeGridModel model(rows);
    QTableView view;
    view.setModel(&model);
    view.show();
    QHeaderView* header = view.horizontalHeader();
    QCOMPARE(header->count(), 5);
    QCOMPARE(header->model()->headerData(2, Qt::Horizontal).toString(),
             QStringLiteral("Spindle (RPM)"));

    QSignalSpy changed(&model, &QAbstractItemModel::headerDataChanged);
    model.SetColumnHeading(2, QStringLiteral("Spindle Speed"));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(header->model()->headerData(2, Qt::Horizontal).toString(),
             QStringLiteral("Spindle Speed"));
    const int alignment =
        header->model()->headerData(2, Qt::Horizontal, Qt::TextAlignmentRole).toInt();
    QVERIFY(alignment & Qt::AlignLeft);
  }
};

QTEST_MAIN(RecipeGridViewTest)
#include "RecipeGridView_test.moc"
