/*
 * Handles a station that stopped without closing. InterruptLeftRunning ends each coil left running
 * at its last journaled time. ClosedLastTime uses the newest station started or closed event to
 * tell whether the last run closed. Both use the caller's connection.
 */
#include "JournalRecovery.h"

#include "JournalDb.h"
#include "JournalWriter.h"
#include "SqlStatement.h"

namespace windrel::journal {

Status InterruptLeftRunning(sqlite3* db, std::vector<std::int64_t>& numbers) {
  numbers.clear();
  SqlStatement find;
  if (int rc = find.Prepare(
          db,
          "SELECT number, max(started,"
          " coalesce((SELECT max(last_time) FROM events WHERE events.coil = coils.number), 0),"
          " coalesce((SELECT max(time) FROM marks WHERE marks.coil = coils.number), 0),"
          " coalesce((SELECT max(time) FROM samples WHERE samples.coil = coils.number), 0))"
          " FROM coils WHERE outcome = 'running' ORDER BY number");
      rc != SQLITE_OK) {
    return SqlStatus(db, rc);
  }
  // All rows are read before any update, so the UPDATE never changes the table while the SELECT is
  // still stepping through it.
  std::vector<std::pair<std::int64_t, std::int64_t>> found;
  int rc;
  while ((rc = find.Step()) == SQLITE_ROW) found.emplace_back(find.Int(0), find.Int(1));
  if (rc != SQLITE_DONE) return SqlStatus(db, rc);

  SqlStatement end;
  if (rc =
          end.Prepare(db, "UPDATE coils SET outcome = 'interrupted', ended = ?2 WHERE number = ?1");
      rc != SQLITE_OK) {
    return SqlStatus(db, rc);
  }
  // Each coil ends at the largest of its start, its events' last_time, its marks' time and its
  // samples' time. For example, a start at 1000, a last event at 1500 and a sample at 1800 give an
  // end of 1800.
  for (const auto& [number, ended] : found) {
    if (rc = end.Reset().Bind(1, number).Bind(2, ended).Run(); rc != SQLITE_DONE) {
      return SqlStatus(db, rc);
    }
    numbers.push_back(number);
  }
  return Status::Ok();
}

Status ClosedLastTime(sqlite3* db, bool& closed) {
  SqlStatement newest;
  if (int rc = newest.Prepare(db,
                              "SELECT text FROM events WHERE kind = 'station'"
                              " AND text IN (?1, ?2) ORDER BY id DESC LIMIT 1");
      rc != SQLITE_OK) {
    return SqlStatus(db, rc);
  }
  newest.Bind(1, std::string_view(STATION_STARTED_TEXT))
      .Bind(2, std::string_view(STATION_CLOSED_TEXT));
  int rc = newest.Step();
  // When neither event exists, the journal counts as closed, so a fresh journal needs no recovery
  // check.
  if (rc == SQLITE_DONE) {
    closed = true;
    return Status::Ok();
  }
  if (rc != SQLITE_ROW) return SqlStatus(db, rc);
  closed = newest.Text(0) == STATION_CLOSED_TEXT;
  return Status::Ok();
}

}  // namespace windrel::journal
