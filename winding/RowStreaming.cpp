#include "RowStreaming.h"

#include <algorithm>

#include "DebugCheck.h"
#include "DriveParameters.h"
#include "RowAccount.h"
#include "SendGridRow.h"

namespace windrel {

namespace {

// The drive takes row r from its slot when it starts it; row 0 is the exception, as the drive
// shows 0 before the cycle starts too, and Cycle Start itself fills slot 0 after its command.
bool Reached(int row, int currentRow) {
  return row < currentRow || (row == currentRow && currentRow > 0);
}

void ReportMissed(const DriveAccess& access, int row) {
  const std::string code =
      CodeText("SendGridRow(&(DriveController), mem_addr, &(krmdata.RowData[" +
                   std::to_string(row) + "])): row reached by the drive before it was delivered",
               access.onWorker);
  // Result 2: recorded as failed without ending the run, which a lost row does not warrant.
  DebugCheck(2, code, __FILE__, __LINE__);
  NoteRowMissed(access, row);
}

}  // namespace

void ReportMissedRows(const DriveAccess& access, const std::vector<int>& rows) {
  if (rows.empty()) return;
  for (const int row : rows) ReportMissed(access, row);
  Notify(access, MissedRowsMessage(rows));
}

std::string MissedRowsMessage(const std::vector<int>& rows) {
  std::string names;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (i > 0) names += i + 1 == rows.size() ? " and " : ", ";
    names += std::to_string(rows[i] + 1);
  }
  const bool one = rows.size() == 1;
  return std::string(one ? "Recipe row " : "Recipe rows ") + names +
         (one ? " did not reach the drive before the drive started it, so it was wound from "
                "old data in the drive's row queue."
              : " did not reach the drive before the drive started them, so they were wound "
                "from old data in the drive's row queue.") +
         " Check the drive link and this coil.";
}

StreamingResult StreamRows(const DriveAccess& access, CoilRecipe& recipe) {
  StreamingResult result;
  const int numRows = std::clamp(recipe.NumRows, 0, RECIPE_CAPACITY);
  const int current = recipe.CurrentRow;
  int sent = recipe.RowsSent;
  while (sent < numRows && Reached(sent, current)) {
    ReportMissed(access, sent);
    result.missed.push_back(sent);
    recipe.RowsSent = ++sent;
  }
  const int last = std::min(std::max(current, 0) + 3, numRows - 1);
  const std::string queueStart = access.associations.RegisterText(25);
  const std::string code =
      CodeText("SendGridRow(&(DriveController), mem_addr, &(krmdata.RowData[krmdata.RowToSend]))",
               access.onWorker);
  while (sent <= last && !Stopping(access)) {
    const int row = sent;
    const int slot = row % ROW_QUEUE_ROWS;
    recipe.RowToSend = row;
    recipe.QueueSlot = slot;
    const std::string mem_addr = QueueSlotAddress(queueStart, slot);
    const int acknowledged = SendGridRow(access.link, mem_addr, recipe.RowData[row]);
    DebugCheck(acknowledged, code, __FILE__, __LINE__);
    NoteRowWritten(access, row, acknowledged != 0);
    if (!acknowledged) break;
    result.delivered.push_back(row);
    recipe.RowsSent = ++sent;
  }
  // Told without holding the line: the drive winds on, and the next rows must still go out.
  if (!result.missed.empty()) Notify(access, MissedRowsMessage(result.missed));
  return result;
}

}  // namespace windrel
