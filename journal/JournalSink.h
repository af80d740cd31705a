// Where the station posts journal entries. Posting never waits for a disk and never fails:
// a journal that cannot be written tells the operator itself, and winding goes on.
#pragma once

#include "JournalEntry.h"

namespace windrel::journal {

class JournalSink {
 public:
  virtual ~JournalSink() = default;
  // Safe from any thread; returns at once.
  virtual void Post(Entry entry) = 0;
};

// For a station that keeps no journal (tests that do not look at it).
class NoJournal final : public JournalSink {
 public:
  void Post(Entry) override {}
};

}  // namespace windrel::journal
