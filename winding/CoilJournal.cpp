/*
 * Builds what the journal records for a coil: the start entry from RUN COIL's recipe, the drive's
 * error events, and the row tallies. CoilRowTally keeps a DELIVERED and a REFUSED flag for each
 * row and posts a count only when a row's flags change in a way that counts.
 */
#include "CoilJournal.h"

#include <algorithm>

#include "DriveTick.h"
#include "RecipeFile.h"
#include "RowStreaming.h"

namespace windrel {

journal::CoilStarted CoilStartedEntry(const RecipeToSend& sent, std::string_view recipeName,
                                      journal::Time time) {
  // A recipe without rows is encoded and recorded as zero rows; the static empty vector lives long
  // enough for the reference to it.
  static const std::vector<RecipeRow> NO_ROWS;
  const std::vector<RecipeRow>& rows = sent.Rows ? *sent.Rows : NO_ROWS;
  journal::CoilStarted started;
  started.time = time;
  started.recipe = std::string(recipeName);
  // RUN COIL's copy never holds more than the recipe's tables, so the image is always made.
  (void)EncodeRecipe(sent.NumberOfLayers, sent.HomePosition, sent.Direction, sent.Tension, rows,
                     started.krm);
  // The coil count is the number of tension values sent.
  started.numCoils = static_cast<std::int32_t>(sent.Tension.size());
  started.direction = sent.Direction;
  started.layers = sent.NumberOfLayers;
  started.home = sent.HomePosition;
  started.tensions = sent.Tension;
  started.rows = static_cast<std::int32_t>(rows.size());
  return started;
}

journal::Event DriveErrorEvent(std::int32_t code, journal::Time time) {
  return {time, journal::EventKind::DriveError, SyptErrorMessage(code), code};
}

void CoilRowTally::Start(int rows) {
  // A negative row count gives a coil of no rows, and all flags start clear.
  rows_.assign(static_cast<std::size_t>(std::max(rows, 0)), 0);
}

void CoilRowTally::RowWritten(int row, bool delivered) {
  // A row outside the coil is ignored, so a tally started with too few rows drops its writes.
  if (row < 0 || static_cast<std::size_t>(row) >= rows_.size()) return;
  std::uint8_t& flags = rows_[static_cast<std::size_t>(row)];
  // Every write that follows a refusal counts as sent again, whether this one is delivered or not.
  if ((flags & REFUSED) != 0) journal_.Post(journal::CoilRows{journal::RowTally::SentAgain, 1});
  if (!delivered) {
    flags |= REFUSED;
    return;
  }
  const bool first = (flags & DELIVERED) == 0;
  // Assigning rather than setting the bit clears REFUSED. For example, with the flags at 2, a
  // delivered write posts SentAgain and then Streamed, and the flags become 1, so a later write
  // posts neither.
  flags = DELIVERED;
  if (first) journal_.Post(journal::CoilRows{journal::RowTally::Streamed, 1});
}

void CoilRowTally::RowMissed(int row) {
  // Named as the grid counts rows, from 1, like the operator's message.
  journal_.Post(journal::Event{journal::Clock::now(), journal::EventKind::StaleRow,
                               MissedRowsMessage({row}), row + 1});
}

}  // namespace windrel
