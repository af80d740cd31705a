// The production journal from the operator window: the Production view, over the window while
// the station goes on winding.
#include "KorvaneDlg.h"
#include "ProductionDlg.h"

namespace windrel {

void CWinderDlg::OnProduction() {
  ProductionDlg production(journalPath_, questions_, this);
  production.exec();
}

}  // namespace windrel
