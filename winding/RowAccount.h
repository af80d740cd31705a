// What becomes of the recipe rows the drive side writes into the drive's row queue, told to
// whoever keeps account of a coil's rows (the production journal). The streaming functions
// tell it through their DriveAccess, on the thread that makes the writes.
#pragma once

#include "DriveAccess.h"

namespace windrel {

class RowAccount {
 public:
  virtual ~RowAccount() = default;
  // One write of recipe row `row` into its slot: `delivered` when the drive acknowledged all of
  // it, otherwise the row stays where it was and is written again later (or passed over).
  virtual void RowWritten(int row, bool delivered) = 0;
  // The drive reached `row` before it was delivered, so it was wound from old data.
  virtual void RowMissed(int row) = 0;
};

inline void NoteRowWritten(const DriveAccess& access, int row, bool delivered) {
  if (access.rows != nullptr) access.rows->RowWritten(row, delivered);
}

inline void NoteRowMissed(const DriveAccess& access, int row) {
  if (access.rows != nullptr) access.rows->RowMissed(row);
}

}  // namespace windrel
