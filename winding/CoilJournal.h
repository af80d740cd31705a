// What the winding side tells the production journal of a coil: its start as RUN COIL sent it,
// the tallies of its rows as the drive side writes them, and the drive's error codes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "JournalSink.h"
#include "RecipeCapture.h"
#include "RowAccount.h"

namespace windrel {

// The coil record's start: the recipe's name as the window shows it chosen, the recipe in its
// .krm form exactly as `sent`, and the set-up that went with it.
journal::CoilStarted CoilStartedEntry(const RecipeToSend& sent, std::string_view recipeName,
                                      journal::Time time);

// The drive's SYPT error `code`, in the words the operator is shown.
journal::Event DriveErrorEvent(std::int32_t code, journal::Time time);

// One coil's rows on the drive side. A row counts as streamed the first time the drive takes it
// into its queue (a Cycle Start's refill of rows already there does not count them again), as
// sent again at every write that follows a failed one, and as stale when the drive reached it
// first. Touched only by the drive side's jobs.
class CoilRowTally final : public RowAccount {
 public:
  explicit CoilRowTally(journal::JournalSink& journal) : journal_(journal) {}

  // RUN COIL: a coil of `rows` rows, none of them written yet.
  void Start(int rows);

  void RowWritten(int row, bool delivered) override;
  void RowMissed(int row) override;

 private:
  enum : std::uint8_t { DELIVERED = 1, REFUSED = 2 };

  journal::JournalSink& journal_;
  std::vector<std::uint8_t> rows_;  // DELIVERED and REFUSED by row
};

}  // namespace windrel
