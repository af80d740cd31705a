/*
 * Loads the production history from the registry store and prints three labelled figures,
 * formatted by the same status texts the operator window uses. A failed load returns before
 * anything is written.
 */
#include "HistoryLines.h"

#include "ProductionHistory.h"
#include "StatusTexts.h"

namespace windrel::tools {

Status WriteHistoryLines(RegistryStore& store, std::ostream& out, std::string_view indent) {
  History history;
  if (Status loaded = LoadHistory(history, store); !loaded) return loaded;
  // The history alone fills the counter texts; the other inputs are left empty or zero.
  const StatusTexts texts = RefreshStatusTexts({}, history, 0, 0.0f);
  out << indent << "Coil Count: " << texts.CoilCount << '\n'
      << indent << "Total Coil Count: " << texts.TotalCoilCount << '\n'
      << indent << "Last Coil Started At:: " << texts.LastCoilStarted << '\n';
  return Status::Ok();
}

}  // namespace windrel::tools
