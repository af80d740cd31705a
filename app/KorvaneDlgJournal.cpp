// The production journal from the operator window: the Production view and the Trends view,
// over the window while the station goes on winding.
#include "KorvaneDlg.h"
#include "ProductionDlg.h"
#include "TrendRowsModel.h"
#include "TrendsDlg.h"

namespace windrel {

void CWinderDlg::OnProduction() {
  ProductionDlg production(journalPath_, questions_, this);
  production.SetExportFolders(exportFolders_);
  production.SetRowHeadings(GridModel.GetColumnHeading(TrendRowsModel::POSITION_GRID_COLUMN),
                            GridModel.GetColumnHeading(TrendRowsModel::SPEED_GRID_COLUMN));
  production.exec();
}

void CWinderDlg::OnTrends() {
  TrendsDlg trends(journalPath_, questions_, this);
  trends.SetExportFolders(exportFolders_);
  trends.SetRowHeadings(GridModel.GetColumnHeading(TrendRowsModel::POSITION_GRID_COLUMN),
                        GridModel.GetColumnHeading(TrendRowsModel::SPEED_GRID_COLUMN));
  trends.exec();
}

}  // namespace windrel
