// The writer's side of journal.db: one connection, used only on the writer's thread, that turns
// entries into rows. It keeps what the next entry needs (the running coil, the newest event
// row) in memory, and puts it back as it was when a transaction fails, so that entries written
// again after a failure land exactly as they would have the first time.
#pragma once

#include <sqlite3.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "JournalEntry.h"
#include "JournalWriter.h"
#include "SqlStatement.h"
#include "Status.h"

namespace windrel::journal {

class JournalStore {
 public:
  explicit JournalStore(const WriterOptions& options) : options_(options) {}
  ~JournalStore();
  JournalStore(const JournalStore&) = delete;
  JournalStore& operator=(const JournalStore&) = delete;

  bool IsOpen() const { return db_ != nullptr; }

  // Opens the file, moving an unreadable one aside (told through options.tell and journaled in
  // the new file). The first time it opens, coils a dead station left running are marked
  // interrupted, the recovery is journaled, and so is the station's start at `startedAt`.
  Status Open(Time startedAt);
  void Close();

  // Writes entries from the front in their order: a coil's start or end, or the station's
  // close, in a synchronous transaction of its own, the others together. An entry the journal
  // refuses (a constraint fails) is journaled as an event saying what it was and why, in its
  // place; only a file that cannot be written now stops the entries. `written` is how many are
  // on disk (or dropped, as entries for a coil when none runs are, or refused) when it returns,
  // also when it fails. Events are durable when it returns Ok: a write that committed some
  // without a full sync ends with one, and only a synchronous commit moves the durable mark.
  Status Write(const std::deque<Entry>& entries, std::size_t& written);

  // Removes one batch of what ended before `cutoff`, and of the samples taken before
  // `sampleCutoff`; `more` when there may be more.
  Status Prune(Time cutoff, Time sampleCutoff, bool& more);

 private:
  // The newest event row, which a repeat of the same fault extends instead of adding a row.
  struct LastEvent {
    std::int64_t id = 0;
    EventKind kind = EventKind::Station;
    std::string text;
    std::int64_t code = 0;
    std::optional<std::int64_t> coil;
    std::int64_t lastTime = 0;
  };
  struct State {
    std::optional<std::int64_t> runningCoil;
    std::optional<LastEvent> lastEvent;
    // Events were committed without a full sync since the last commit with one: on the disk
    // once the operating system writes them, beyond the durable mark until then.
    bool eventsNotDurable = false;
  };

  Status Prepare();
  Status LoadState();
  Status Start(Time startedAt);
  // Runs `body` in one transaction; on failure rolls back and restores the state. A synchronous
  // one moves the durable mark over everything the file holds, in the same commit: the sync
  // that makes them durable is also what makes the mark visible to a reader.
  template <typename Body>
  Status Transaction(bool synchronous, Body body);

  Status Apply(const Entry& entry);
  Status Apply(const CoilStarted& coil);
  Status Apply(const CoilMark& mark);
  Status Apply(const CoilRows& rows);
  Status Apply(const CoilEnded& end);
  Status Apply(const Event& event);
  Status Apply(const Sample& sample);
  Status Apply(const Forwarded& forwarded);
  // Journals why `entry` was refused in its place.
  Status WriteRefused(const Entry& entry, const Status& why);
  Status EndRunningCoil(Outcome outcome, std::int64_t ended);
  Status AddEvent(const Event& event);

  Status Exec(const char* sql);
  Status Run(SqlStatement& statement);

  const WriterOptions& options_;
  sqlite3* db_ = nullptr;
  bool started_ = false;
  std::vector<std::string> notes_;  // Station events still to journal (a file moved aside)
  State state_;
  int failedCode_ = SQLITE_OK;  // what the last failed transaction met

  SqlStatement insertRecipe_;
  SqlStatement insertCoil_;
  SqlStatement endCoil_;
  SqlStatement insertMark_;
  SqlStatement addStreamed_;
  SqlStatement addSentAgain_;
  SqlStatement addLinkFault_;
  SqlStatement addStaleRow_;
  SqlStatement addDriveError_;
  SqlStatement insertEvent_;
  SqlStatement extendEvent_;
  SqlStatement insertSample_;
  SqlStatement markForwarded_;
  SqlStatement markDurable_;
};

// The milliseconds since the epoch that journal.db keeps for a time.
std::int64_t Millis(Time time);

}  // namespace windrel::journal
