// Keeps the drive's row queue three rows ahead of the row it winds.
#pragma once

#include <vector>

#include "CoilRecipe.h"
#include "DriveAccess.h"

namespace windrel {

struct StreamingResult {
  std::vector<int> delivered;  // rows written and acknowledged, in order
  std::vector<int> missed;     // rows the drive reached before they were delivered
};

// With the drive on row CurrentRow (already checked to lie in -1 .. NumRows-1): every row from
// RowsSent up to CurrentRow + 3 (and below NumRows) that the drive has not yet reached goes into
// slot r mod 4, in order, up to the first the drive does not acknowledge. RowsSent counts only
// delivered rows, so that one is sent again on the next tick. Rows the drive reached first are
// reported once, to the operator and in the debug log, and passed over.
// Rows 0..3 count as not reached while the drive is on row 0 or none, so the first rows of RUN
// COIL and Cycle Start that did not arrive are sent again too.
StreamingResult StreamRows(const DriveAccess& access, CoilRecipe& recipe);

// "Recipe row 6 ..." for the operator, naming rows as the grid counts them (from 1).
std::string MissedRowsMessage(const std::vector<int>& rows);

}  // namespace windrel
