#include "JournalRetention.h"

#include "JournalDb.h"
#include "SqlStatement.h"

namespace windrel::journal {

namespace {

// A coil's time for pruning is its end, or its start when it never ended. Coils start in
// number order, so the index on `started` narrows the search before the end is looked at.
constexpr const char* OLD_COILS =
    "SELECT number FROM coils WHERE started < ?1 AND coalesce(ended, started) < ?1"
    " AND outcome <> 'running' ORDER BY number LIMIT ?2";

// Runs one DELETE with the cutoff and batch size; `deleted` is how many rows went.
Status Delete(sqlite3* db, const std::string& sql, std::int64_t cutoff, int batchRows,
              int& deleted) {
  SqlStatement statement;
  if (int rc = statement.Prepare(db, sql.c_str()); rc != SQLITE_OK) return SqlStatus(db, rc);
  statement.Bind(1, cutoff).Bind(2, static_cast<std::int64_t>(batchRows));
  if (int rc = statement.Run(); rc != SQLITE_DONE) return SqlStatus(db, rc);
  deleted = sqlite3_changes(db);
  return Status::Ok();
}

}  // namespace

Status PruneBatch(sqlite3* db, std::int64_t cutoffMillis, int batchRows, bool& more) {
  more = false;
  int marks = 0;
  int coils = 0;
  int events = 0;
  int recipes = 0;
  // Marks first: they are found through the coils that are about to go.
  Status status = Delete(db, std::string("DELETE FROM marks WHERE coil IN (") + OLD_COILS + ")",
                         cutoffMillis, batchRows, marks);
  if (status) {
    status = Delete(db, std::string("DELETE FROM coils WHERE number IN (") + OLD_COILS + ")",
                    cutoffMillis, batchRows, coils);
  }
  if (status) {
    status = Delete(db,
                    "DELETE FROM events WHERE id IN (SELECT id FROM events"
                    " WHERE time < ?1 AND last_time < ?1 ORDER BY id LIMIT ?2)",
                    cutoffMillis, batchRows, events);
  }
  if (status) {
    // Only ?2 is used; binding the unused ?1 below it is allowed.
    status = Delete(db,
                    "DELETE FROM recipes WHERE sha256 IN (SELECT sha256 FROM"
                    " recipes WHERE NOT EXISTS (SELECT 1 FROM coils"
                    " WHERE coils.recipe_sha256 = recipes.sha256) LIMIT ?2)",
                    cutoffMillis, batchRows, recipes);
  }
  if (!status) return status;
  more = coils == batchRows || events == batchRows || recipes == batchRows;
  return Status::Ok();
}

Status PruneSampleBatch(sqlite3* db, std::int64_t cutoffMillis, int batchRows, bool& more) {
  more = false;
  int samples = 0;
  Status status = Delete(db,
                         "DELETE FROM samples WHERE rowid IN (SELECT rowid FROM samples"
                         " WHERE time < ?1 ORDER BY time LIMIT ?2)",
                         cutoffMillis, batchRows, samples);
  if (!status) return status;
  more = samples == batchRows;
  return Status::Ok();
}

}  // namespace windrel::journal
