/*
 * Fills a journal database straight from records. Create opens the file, turns off syncing, runs
 * the schema script and prepares four insert statements that live as long as the object. AddCoil,
 * AddEvent and AddRecipe each reset, bind and step one of those statements, and Begin and Commit
 * put a transaction around them. Close finalizes the statements before it closes the connection,
 * and Create calls Close first, so one builder can make several files one after another. Every
 * failure comes back as a Status that carries SQLite's message for the step that failed.
 */
#include "JournalBuilder.h"

#include <sqlite3.h>

#include "JournalSchema.h"
#include "JournalTime.h"

namespace windrel::rig {

namespace {

// Joins the numbers with ';' and puts no separator at either end, so {40, 41} gives "40;41", {7}
// gives "7" and an empty vector gives an empty string.
template <typename Number>
std::string NumberList(const std::vector<Number>& numbers) {
  std::string text;
  for (const Number number : numbers) {
    if (!text.empty()) text += ';';
    text += std::to_string(number);
  }
  return text;
}

void BindText(sqlite3_stmt* statement, int index, const std::string& text) {
  // SQLITE_TRANSIENT makes SQLite copy the bytes, so a temporary such as NumberList's result may
  // be destroyed right after this call; passing the size means SQLite does not look for a
  // terminator.
  sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

void BindKey(sqlite3_stmt* statement, int index, std::int64_t key) {
  // A key of 0, or a negative key, binds NULL instead of the value, so the database chooses the
  // row's key; only a positive key is stored as given.
  if (key > 0) {
    sqlite3_bind_int64(statement, index, key);
  } else {
    sqlite3_bind_null(statement, index);
  }
}

}  // namespace

JournalBuilder::~JournalBuilder() {
  Close();
}

void JournalBuilder::Close() {
  // Statements are finalized before the connection closes, because SQLite will not release a
  // connection that still has statements open; finalizing a null statement is a no-op, and nulling
  // each pointer makes a second Close (the destructor after an explicit one) harmless.
  for (sqlite3_stmt** statement : {&coil_, &mark_, &event_, &recipe_}) {
    sqlite3_finalize(*statement);
    *statement = nullptr;
  }
  sqlite3_close(db_);
  db_ = nullptr;
}

Status JournalBuilder::Create(const std::string& path) {
  // Releasing any earlier connection and its statements first means calling Create again does not
  // leak them.
  Close();
  if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK) return Failed("opening");
  // A made-up journal needs no syncing to disk.
  if (Status off = Exec("PRAGMA synchronous=OFF"); !off) return off;
  // The schema text may hold several statements, and sqlite3_exec runs them all in order.
  if (Status tables = Exec(journal::SCHEMA_SQL); !tables) return tables;
  // Pairs each statement member with its SQL, so that one loop prepares all four and stops at the
  // first one that fails.
  const struct {
    sqlite3_stmt** statement;
    const char* sql;
  } statements[] = {
      {&coil_,
       "INSERT INTO coils(number, recipe, recipe_sha256, outcome, started, ended, num_coils, "
       "direction, layers, home, tensions, rows, rows_streamed, rows_sent_again, rows_stale, "
       "link_faults, drive_errors) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, "
       "?14, ?15, ?16, ?17)"},
      {&mark_, "INSERT INTO marks(coil, time, kind) VALUES(?1, ?2, ?3)"},
      {&event_,
       "INSERT INTO events(id, time, last_time, count, kind, coil, text, code) "
       "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)"},
      {&recipe_, "INSERT OR REPLACE INTO recipes(sha256, krm) VALUES(?1, ?2)"},
  };
  for (const auto& [statement, sql] : statements) {
    if (sqlite3_prepare_v2(db_, sql, -1, statement, nullptr) != SQLITE_OK) {
      return Failed("preparing");
    }
  }
  return Status::Ok();
}

Status JournalBuilder::Begin() {
  return Exec("BEGIN");
}

Status JournalBuilder::Commit() {
  return Exec("COMMIT");
}

Status JournalBuilder::AddCoil(const journal::CoilRecord& coil, std::int64_t* number) {
  using journal::ToStoredTime;
  // Reset lets the statement run again after the previous coil; it keeps the old bindings, but all
  // 17 parameters are bound again below, so nothing carries over from one coil to the next.
  sqlite3_reset(coil_);
  BindKey(coil_, 1, coil.number);
  BindText(coil_, 2, coil.recipe);
  BindText(coil_, 3, coil.recipeSha256);
  BindText(coil_, 4, std::string(journal::OutcomeName(coil.outcome)));
  sqlite3_bind_int64(coil_, 5, ToStoredTime(coil.started));
  // A coil with no end time stores NULL rather than a time.
  if (coil.ended) {
    sqlite3_bind_int64(coil_, 6, ToStoredTime(*coil.ended));
  } else {
    sqlite3_bind_null(coil_, 6);
  }
  sqlite3_bind_int(coil_, 7, coil.numCoils);
  sqlite3_bind_int(coil_, 8, coil.direction);
  sqlite3_bind_int(coil_, 9, coil.layers);
  sqlite3_bind_double(coil_, 10, coil.home);
  // The tension list is stored as text: tensions {30, 31} become "30;31".
  BindText(coil_, 11, NumberList(coil.tensions));
  sqlite3_bind_int(coil_, 12, coil.rows);
  sqlite3_bind_int(coil_, 13, coil.rowsStreamed);
  sqlite3_bind_int(coil_, 14, coil.rowsSentAgain);
  sqlite3_bind_int(coil_, 15, coil.rowsStale);
  sqlite3_bind_int(coil_, 16, coil.linkFaults);
  BindText(coil_, 17, NumberList(coil.driveErrors));
  if (sqlite3_step(coil_) != SQLITE_DONE) return Failed("adding a coil");
  // The rowid of the row just inserted; both the caller's `number` and every mark's coil column
  // get it.
  const std::int64_t added = sqlite3_last_insert_rowid(db_);
  if (number) *number = added;
  // Marks are inserted only after their coil exists. A failure partway through leaves the coil and
  // its earlier marks inserted, so what happens to them depends on the surrounding transaction.
  for (const journal::CoilMarkRecord& mark : coil.marks) {
    sqlite3_reset(mark_);
    sqlite3_bind_int64(mark_, 1, added);
    sqlite3_bind_int64(mark_, 2, ToStoredTime(mark.time));
    BindText(mark_, 3, std::string(journal::CoilMarkName(mark.kind)));
    if (sqlite3_step(mark_) != SQLITE_DONE) return Failed("adding a coil's mark");
  }
  return Status::Ok();
}

Status JournalBuilder::AddEvent(const journal::EventRecord& event) {
  using journal::ToStoredTime;
  sqlite3_reset(event_);
  BindKey(event_, 1, event.id);
  sqlite3_bind_int64(event_, 2, ToStoredTime(event.time));
  sqlite3_bind_int64(event_, 3, ToStoredTime(event.lastTime));
  sqlite3_bind_int64(event_, 4, event.count);
  BindText(event_, 5, std::string(journal::EventKindName(event.kind)));
  // An event that belongs to no coil stores NULL in the coil column.
  if (event.coil) {
    sqlite3_bind_int64(event_, 6, *event.coil);
  } else {
    sqlite3_bind_null(event_, 6);
  }
  BindText(event_, 7, event.text);
  sqlite3_bind_int64(event_, 8, event.code);
  return sqlite3_step(event_) == SQLITE_DONE ? Status::Ok() : Failed("adding an event");
}

Status JournalBuilder::AddRecipe(const std::string& sha256, const std::string& krm) {
  // INSERT OR REPLACE means a row that clashes with an existing one on a unique key replaces it
  // instead of failing.
  sqlite3_reset(recipe_);
  BindText(recipe_, 1, sha256);
  // The krm bytes are bound as a blob, not as text, so they are stored exactly as given.
  sqlite3_bind_blob(recipe_, 2, krm.data(), static_cast<int>(krm.size()), SQLITE_TRANSIENT);
  return sqlite3_step(recipe_) == SQLITE_DONE ? Status::Ok() : Failed("adding a recipe");
}

Status JournalBuilder::Exec(const char* sql) {
  char* error = nullptr;
  // sqlite3_exec allocates the error message, so it is copied into `reason` before sqlite3_free
  // releases it; a failure that leaves no message is reported as "failed".
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) == SQLITE_OK) return Status::Ok();
  const std::string reason = error ? error : "failed";
  sqlite3_free(error);
  return Status::Failure(std::string("journal builder: ") + sql + ": " + reason);
}

Status JournalBuilder::Failed(const char* doing) const {
  // Without an open connection there is no handle for sqlite3_errmsg, so "no file" is reported
  // instead.
  return Status::Failure(std::string("journal builder: ") + doing + ": " +
                         (db_ ? sqlite3_errmsg(db_) : "no file"));
}

}  // namespace windrel::rig
