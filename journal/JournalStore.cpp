#include "JournalStore.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

#include "JournalDb.h"
#include "JournalRecovery.h"
#include "JournalRetention.h"
#include "QuotedText.h"
#include "Sha256.h"

namespace windrel::journal {

namespace {

// A repeat of the newest event row within this long of its last time is the same burst.
constexpr std::int64_t BURST_GAP_MILLIS = 60 * 1000;
// Events waiting in a long queue are committed in parts, so that one commit stays short.
constexpr std::size_t MOST_PER_TRANSACTION = 5000;

// The kinds whose repeats are bursts of one fault; everything else is always a row of its own.
bool Coalesces(EventKind kind) {
  return kind == EventKind::Link || kind == EventKind::DriveError || kind == EventKind::StaleRow;
}

bool IsStationClose(const Event& event) {
  return event.kind == EventKind::Station && event.text == STATION_CLOSED_TEXT;
}

// The entries that start or end a coil record, which reach the disk in a commit of their own.
bool IsCoilBoundary(const Entry& entry) {
  if (std::holds_alternative<CoilStarted>(entry) || std::holds_alternative<CoilEnded>(entry)) {
    return true;
  }
  const auto* event = std::get_if<Event>(&entry);
  return event && IsStationClose(*event);
}

std::string JoinNumbers(const std::vector<std::int32_t>& numbers) {
  std::string text;
  for (std::int32_t number : numbers) {
    if (!text.empty()) text += ';';
    text += std::to_string(number);
  }
  return text;
}

std::string RecoveryText(const std::vector<std::int64_t>& interrupted) {
  std::string text = "The station was not closed properly last time; recovered the journal";
  if (interrupted.empty()) return text;
  text += interrupted.size() == 1 ? " (coil " : " (coils ";
  for (std::size_t i = 0; i < interrupted.size(); ++i) {
    if (i > 0) text += ", ";
    text += std::to_string(interrupted[i]);
  }
  return text + " marked interrupted)";
}

// Errors after which the connection is kept for the next attempt; any other one reopens the
// file, which checks it again.
bool KeepsConnection(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_FULL || primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

// Errors that belong to an entry (a constraint its values fail, a value too large for a row),
// which no retry mends, as opposed to a file that cannot be written now.
bool RefusesEntry(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_CONSTRAINT || primary == SQLITE_TOOBIG || primary == SQLITE_MISMATCH;
}

// An entry as the event that records its refusal names it.
std::string Described(const CoilStarted& coil) {
  return "the start of a coil of recipe " + QuotedText(coil.recipe);
}
std::string Described(const CoilMark& mark) {
  return "the running coil's step " + std::string(CoilMarkName(mark.kind));
}
std::string Described(const CoilRows& rows) {
  return "a count of " + std::to_string(rows.count) + " rows " +
         (rows.tally == RowTally::Streamed ? "streamed" : "sent again");
}
std::string Described(const CoilEnded& end) {
  return "the running coil's end (" + std::string(OutcomeName(end.outcome)) + ")";
}
std::string Described(const Event& event) {
  return "an event (" + std::string(EventKindName(event.kind)) + ", " +
         QuotedText(event.text, 200) + ")";
}
std::string Described(const Sample&) {
  return "a sample of the live values";
}
std::string Described(const Forwarded& forwarded) {
  return "the plant link's mark of the " + forwarded.stream + " stream up to " +
         std::to_string(forwarded.upto);
}

template <typename Each>
concept Dated = requires(const Each& each) {
  each.time;
};

std::optional<Time> TimeOf(const Entry& entry) {
  return std::visit(
      [](const auto& each) -> std::optional<Time> {
        if constexpr (Dated<std::decay_t<decltype(each)>>) {
          return each.time;
        } else {
          return std::nullopt;
        }
      },
      entry);
}

}  // namespace

std::int64_t Millis(Time time) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
}

template <typename Body>
Status JournalStore::Transaction(bool synchronous, Body body) {
  // The level cannot change inside a transaction, so it is set around it.
  if (synchronous) {
    if (Status full = Exec("PRAGMA synchronous=FULL"); !full) return full;
  }
  const State saved = state_;
  Status status = Exec("BEGIN IMMEDIATE");
  if (status) status = body();
  if (status && synchronous) status = Run(markDurable_);
  if (status) status = Exec("COMMIT");
  if (status && synchronous) state_.eventsNotDurable = false;
  if (!status) {
    failedCode_ = sqlite3_extended_errcode(db_);
    // SQLite rolls some failures back itself.
    if (!sqlite3_get_autocommit(db_)) (void)Exec("ROLLBACK");
    state_ = saved;
  }
  if (synchronous) (void)Exec("PRAGMA synchronous=NORMAL");
  return status;
}

JournalStore::~JournalStore() {
  Close();
}

void JournalStore::Close() {
  for (SqlStatement* statement :
       {&insertRecipe_, &insertCoil_, &endCoil_, &insertMark_, &addStreamed_, &addSentAgain_,
        &addLinkFault_, &addStaleRow_, &addDriveError_, &insertEvent_, &extendEvent_,
        &insertSample_, &markForwarded_, &markDurable_}) {
    *statement = SqlStatement();
  }
  sqlite3_close_v2(db_);
  db_ = nullptr;
}

Status JournalStore::Open(Time startedAt) {
  if (db_) return Status::Ok();
  const std::string& path = options_.path;
  // OpenJournalDb opens into db_, so the statements are prepared on the connection it checks.
  const auto prepare = [this](sqlite3*) { return Prepare(); };
  OpenResult opened = OpenJournalDb(path, db_, prepare);
  if (opened.fault == OpenFault::Unreadable) {
    Close();
    std::string movedTo;
    if (Status moved = MoveJournalAside(path, options_.now(), movedTo); !moved) {
      return Status::Failure(path + " cannot be read (" + opened.reason + ") and " +
                             moved.Reason());
    }
    const std::string note = "The production journal " + path + " could not be read (" +
                             opened.reason + "); it was moved aside to " + movedTo +
                             " and a new journal was started.";
    if (options_.tell) options_.tell(note);
    notes_.push_back(note);
    opened = OpenJournalDb(path, db_, prepare);
  }
  if (opened.fault != OpenFault::None) {
    Close();
    return Status::Failure(opened.reason);
  }

  Status status = Exec("PRAGMA synchronous=NORMAL");
  if (status) status = LoadState();
  if (status && !started_) status = Start(startedAt);
  if (!status) Close();
  return status;
}

Status JournalStore::Prepare() {
  struct Sql {
    SqlStatement* statement;
    const char* text;
  };
  const std::array<Sql, 14> statements{{
      {&insertRecipe_, "INSERT OR IGNORE INTO recipes(sha256, krm) VALUES(?1, ?2)"},
      {&insertCoil_,
       "INSERT INTO coils(recipe, recipe_sha256, started, num_coils, direction, layers, home,"
       " tensions, rows) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)"},
      {&endCoil_, "UPDATE coils SET outcome = ?1, ended = ?2 WHERE number = ?3"},
      {&insertMark_, "INSERT INTO marks(coil, time, kind) VALUES(?1, ?2, ?3)"},
      {&addStreamed_, "UPDATE coils SET rows_streamed = rows_streamed + ?1 WHERE number = ?2"},
      {&addSentAgain_, "UPDATE coils SET rows_sent_again = rows_sent_again + ?1 WHERE number = ?2"},
      {&addLinkFault_, "UPDATE coils SET link_faults = link_faults + 1 WHERE number = ?1"},
      {&addStaleRow_, "UPDATE coils SET rows_stale = rows_stale + 1 WHERE number = ?1"},
      {&addDriveError_,
       "UPDATE coils SET drive_errors = CASE drive_errors WHEN '' THEN ?1"
       " ELSE drive_errors || ';' || ?1 END WHERE number = ?2"},
      {&insertEvent_,
       "INSERT INTO events(time, last_time, kind, coil, text, code)"
       " VALUES(?1, ?1, ?2, ?3, ?4, ?5)"},
      {&extendEvent_,
       "UPDATE events SET count = count + 1, last_time = max(last_time, ?1) WHERE id = ?2"},
      {&insertSample_,
       "INSERT INTO samples(time, coil, spindle_speed, spindle_position, layer,"
       " traverse_position, traverse_speed, current_row) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)"},
      // A mark only moves forwards, and never beyond the records the file holds: a mark read
      // from a journal since moved aside must not skip the records of the new one.
      {&markForwarded_,
       "INSERT INTO forwarded(stream, upto, count) SELECT ?1, ?2, ?3 WHERE ?2 <= CASE ?1"
       " WHEN 'coil' THEN (SELECT coalesce(max(number), 0) FROM coils)"
       " WHEN 'event' THEN (SELECT coalesce(max(id), 0) FROM events) ELSE 0 END"
       " ON CONFLICT(stream) DO UPDATE SET upto = excluded.upto, count = excluded.count"
       " WHERE excluded.upto > forwarded.upto"
       " OR (excluded.upto = forwarded.upto AND excluded.count > forwarded.count)"},
      // Every ended coil up to the newest, and the newest event with its burst's count: coils
      // end in the order they started, and only the newest event row still grows.
      {&markDurable_,
       "INSERT OR REPLACE INTO durable(stream, upto, count) VALUES"
       " ('coil', coalesce((SELECT number FROM coils WHERE outcome <> 'running'"
       " ORDER BY number DESC LIMIT 1), 0), 0),"
       " ('event', coalesce((SELECT id FROM events ORDER BY id DESC LIMIT 1), 0),"
       " coalesce((SELECT count FROM events ORDER BY id DESC LIMIT 1), 0))"},
  }};
  for (const Sql& sql : statements) {
    if (int rc = sql.statement->Prepare(db_, sql.text); rc != SQLITE_OK) {
      return SqlStatus(db_, rc);
    }
  }
  return Status::Ok();
}

Status JournalStore::LoadState() {
  state_ = {};
  // A file opened again after a failure may hold events this writer committed without a sync;
  // the next write makes them durable. (The first opening's start does so at once.)
  state_.eventsNotDurable = true;
  SqlStatement running;
  int rc = running.Prepare(db_, "SELECT max(number) FROM coils WHERE outcome = 'running'");
  if (rc == SQLITE_OK) rc = running.Step();
  if (rc != SQLITE_ROW) return SqlStatus(db_, rc);
  if (!running.IsNull(0)) state_.runningCoil = running.Int(0);

  SqlStatement newest;
  rc = newest.Prepare(db_,
                      "SELECT id, kind, text, code, coil, last_time FROM events"
                      " ORDER BY id DESC LIMIT 1");
  if (rc == SQLITE_OK) rc = newest.Step();
  if (rc == SQLITE_DONE) return Status::Ok();
  if (rc != SQLITE_ROW) return SqlStatus(db_, rc);
  // A row of a kind this station does not know is never one a new event repeats.
  if (auto kind = EventKindFromName(newest.Text(1))) {
    LastEvent last;
    last.id = newest.Int(0);
    last.kind = *kind;
    last.text = newest.Text(2);
    last.code = newest.Int(3);
    if (!newest.IsNull(4)) last.coil = newest.Int(4);
    last.lastTime = newest.Int(5);
    state_.lastEvent = std::move(last);
  }
  return Status::Ok();
}

Status JournalStore::Start(Time startedAt) {
  Status status = Transaction(true, [&] {
    std::vector<std::int64_t> interrupted;
    bool closed = true;
    Status found = InterruptLeftRunning(db_, interrupted);
    if (found) found = ClosedLastTime(db_, closed);
    if (!found) return found;
    state_.runningCoil.reset();
    for (const std::string& note : notes_) {
      if (Status added = AddEvent({options_.now(), EventKind::Station, note}); !added) {
        return added;
      }
    }
    if (!interrupted.empty() || !closed) {
      if (Status added = AddEvent({startedAt, EventKind::Station, RecoveryText(interrupted)});
          !added) {
        return added;
      }
    }
    return AddEvent({startedAt, EventKind::Station, STATION_STARTED_TEXT});
  });
  if (status) {
    started_ = true;
    notes_.clear();
  }
  return status;
}

Status JournalStore::Write(const std::deque<Entry>& entries, std::size_t& written) {
  written = 0;
  if (!db_) return Status::Failure("the journal is not open");
  if (options_.beforeWrite) options_.beforeWrite(db_);
  // A transaction ends before an entry found refused, so that those before it are kept.
  std::size_t upTo = entries.size();
  while (written < entries.size()) {
    const bool boundary = IsCoilBoundary(entries[written]);
    std::size_t end = written + 1;
    if (!boundary) {
      while (end < upTo && end - written < MOST_PER_TRANSACTION && !IsCoilBoundary(entries[end])) {
        ++end;
      }
    }
    // Events are made durable once a write: by the coil's start or end that follows them, or
    // else by the write's last commit, which so costs the one sync for all of them.
    const bool synchronous =
        boundary ||
        (end == entries.size() &&
         (state_.eventsNotDurable ||
          std::any_of(entries.begin() + static_cast<std::ptrdiff_t>(written),
                      entries.begin() + static_cast<std::ptrdiff_t>(end),
                      [](const Entry& e) { return std::holds_alternative<Event>(e); })));
    std::optional<std::size_t> failedAt;
    Status status = Transaction(synchronous, [&] {
      for (std::size_t i = written; i < end; ++i) {
        if (Status applied = Apply(entries[i]); !applied) {
          failedAt = i;
          return applied;
        }
      }
      return Status::Ok();
    });
    if (!status && failedAt && RefusesEntry(failedCode_)) {
      if (*failedAt > written) {
        upTo = *failedAt;
        continue;
      }
      status = WriteRefused(entries[written], status);
      if (status) {
        ++written;
        upTo = entries.size();
        continue;
      }
    }
    if (!status) {
      if (!KeepsConnection(failedCode_)) Close();
      return status;
    }
    written = end;
    if (written >= upTo) upTo = entries.size();
  }
  // A write with nothing of its own after the file was opened again still owes the sync of
  // what may have been committed before (see LoadState).
  if (state_.eventsNotDurable) {
    Status status = Transaction(true, [] { return Status::Ok(); });
    if (!status && !KeepsConnection(failedCode_)) Close();
    return status;
  }
  return Status::Ok();
}

Status JournalStore::Prune(Time cutoff, Time sampleCutoff, bool& more) {
  more = false;
  if (!db_) return Status::Failure("the journal is not open");
  return Transaction(false, [&] {
    bool moreSamples = false;
    Status status = PruneBatch(db_, Millis(cutoff), PRUNE_BATCH_ROWS, more);
    if (status) status = PruneSampleBatch(db_, Millis(sampleCutoff), PRUNE_BATCH_ROWS, moreSamples);
    more = more || moreSamples;
    return status;
  });
}

Status JournalStore::Apply(const Entry& entry) {
  return std::visit([this](const auto& each) { return Apply(each); }, entry);
}

Status JournalStore::Apply(const CoilStarted& coil) {
  const std::int64_t started = Millis(coil.time);
  if (state_.runningCoil) {
    if (Status ended = EndRunningCoil(Outcome::Abandoned, started); !ended) return ended;
  }
  const std::string sha256 = Sha256Hex(coil.krm);
  insertRecipe_.Reset().Bind(1, sha256).BindBlob(2, coil.krm);
  if (Status stored = Run(insertRecipe_); !stored) return stored;
  insertCoil_.Reset()
      .Bind(1, coil.recipe)
      .Bind(2, sha256)
      .Bind(3, started)
      .Bind(4, coil.numCoils)
      .Bind(5, coil.direction)
      .Bind(6, coil.layers)
      .Bind(7, static_cast<double>(coil.home))
      .Bind(8, JoinNumbers(coil.tensions))
      .Bind(9, coil.rows);
  if (Status inserted = Run(insertCoil_); !inserted) return inserted;
  state_.runningCoil = sqlite3_last_insert_rowid(db_);
  return Status::Ok();
}

Status JournalStore::Apply(const CoilMark& mark) {
  if (!state_.runningCoil) return Status::Ok();
  insertMark_.Reset()
      .Bind(1, *state_.runningCoil)
      .Bind(2, Millis(mark.time))
      .Bind(3, CoilMarkName(mark.kind));
  return Run(insertMark_);
}

Status JournalStore::Apply(const CoilRows& rows) {
  if (!state_.runningCoil) return Status::Ok();
  SqlStatement& add = rows.tally == RowTally::Streamed ? addStreamed_ : addSentAgain_;
  add.Reset().Bind(1, rows.count).Bind(2, *state_.runningCoil);
  return Run(add);
}

Status JournalStore::Apply(const CoilEnded& end) {
  // Running is no way to end; such an entry says nothing the record could keep.
  if (!state_.runningCoil || end.outcome == Outcome::Running) return Status::Ok();
  return EndRunningCoil(end.outcome, Millis(end.time));
}

Status JournalStore::Apply(const Event& event) {
  if (const auto coil = state_.runningCoil) {
    Status tallied;
    if (event.kind == EventKind::Link && event.code != 0) {
      tallied = Run(addLinkFault_.Reset().Bind(1, *coil));
    } else if (event.kind == EventKind::DriveError) {
      tallied = Run(addDriveError_.Reset().Bind(1, std::to_string(event.code)).Bind(2, *coil));
    } else if (event.kind == EventKind::StaleRow) {
      tallied = Run(addStaleRow_.Reset().Bind(1, *coil));
    }
    if (!tallied) return tallied;
  }
  if (Status added = AddEvent(event); !added) return added;
  // The close is journaled with the coil it interrupts, so the coil's events tell why it ended.
  if (IsStationClose(event) && state_.runningCoil) {
    return EndRunningCoil(Outcome::Interrupted, Millis(event.time));
  }
  return Status::Ok();
}

Status JournalStore::Apply(const Sample& sample) {
  insertSample_.Reset()
      .Bind(1, Millis(sample.time))
      .Bind(2, state_.runningCoil)
      .Bind(3, sample.spindleSpeed)
      .Bind(4, sample.spindlePosition)
      .Bind(5, sample.layer)
      .Bind(6, sample.traversePosition)
      .Bind(7, sample.traverseSpeed)
      .Bind(8, sample.currentRow);
  return Run(insertSample_);
}

Status JournalStore::Apply(const Forwarded& forwarded) {
  markForwarded_.Reset().Bind(1, forwarded.stream).Bind(2, forwarded.upto).Bind(3, forwarded.count);
  return Run(markForwarded_);
}

Status JournalStore::WriteRefused(const Entry& entry, const Status& why) {
  const Time time = TimeOf(entry).value_or(options_.now());
  const std::string text = "The production journal refused " +
                           std::visit([](const auto& each) { return Described(each); }, entry) +
                           ": " + why.Reason();
  const bool started = std::holds_alternative<CoilStarted>(entry);
  const auto* event = std::get_if<Event>(&entry);
  const bool closed = event && IsStationClose(*event);
  Status noted = Transaction(IsCoilBoundary(entry), [&] {
    // What the entry did to the running coil still happened: a RUN COIL abandons it, the
    // station's close interrupts it. The refused coil has no record, so what follows it is
    // journaled as for no coil.
    if (state_.runningCoil && (started || closed)) {
      const Outcome outcome = started ? Outcome::Abandoned : Outcome::Interrupted;
      if (Status ended = EndRunningCoil(outcome, Millis(time)); !ended) return ended;
    }
    return AddEvent({time, EventKind::Station, text});
  });
  if (noted || !RefusesEntry(failedCode_)) return noted;
  // Not even its note could be kept: the operator's word is all that is left of it.
  if (options_.tell) options_.tell(text + "; the journal could not record it either");
  return Status::Ok();
}

Status JournalStore::EndRunningCoil(Outcome outcome, std::int64_t ended) {
  endCoil_.Reset().Bind(1, OutcomeName(outcome)).Bind(2, ended).Bind(3, *state_.runningCoil);
  if (Status status = Run(endCoil_); !status) return status;
  state_.runningCoil.reset();
  return Status::Ok();
}

Status JournalStore::AddEvent(const Event& event) {
  state_.eventsNotDurable = true;
  const std::int64_t time = Millis(event.time);
  const std::optional<std::int64_t> coil = state_.runningCoil;
  auto& last = state_.lastEvent;
  if (Coalesces(event.kind) && last && last->kind == event.kind && last->text == event.text &&
      last->code == event.code && last->coil == coil &&
      std::llabs(time - last->lastTime) <= BURST_GAP_MILLIS) {
    if (Status status = Run(extendEvent_.Reset().Bind(1, time).Bind(2, last->id)); !status) {
      return status;
    }
    // A row pruned meanwhile is no burst to extend.
    if (sqlite3_changes(db_) == 1) {
      last->lastTime = std::max(last->lastTime, time);
      return Status::Ok();
    }
  }
  insertEvent_.Reset()
      .Bind(1, time)
      .Bind(2, EventKindName(event.kind))
      .Bind(3, coil)
      .Bind(4, event.text)
      .Bind(5, event.code);
  if (Status status = Run(insertEvent_); !status) return status;
  last = LastEvent{sqlite3_last_insert_rowid(db_), event.kind, event.text, event.code, coil, time};
  return Status::Ok();
}

Status JournalStore::Exec(const char* sql) {
  return SqlStatus(db_, sqlite3_exec(db_, sql, nullptr, nullptr, nullptr));
}

Status JournalStore::Run(SqlStatement& statement) {
  return SqlStatus(db_, statement.Run());
}

}  // namespace windrel::journal
