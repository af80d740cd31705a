// Opening journal.db: the file is made when missing, checked, and its tables set up. A file
// that is not a journal this station can read is told apart from one that cannot be reached
// now (a full disk, a folder without write permission), because only the first is moved aside.
#pragma once

#include <sqlite3.h>

#include <functional>
#include <string>

#include "JournalEntry.h"
#include "Status.h"

namespace windrel::journal {

enum class OpenFault {
  None,         // open, in write-ahead logging, tables ready
  Unavailable,  // cannot be used now; try again later and leave the file as it is
  Unreadable,   // not a database, damaged, or written by a newer station: move it aside
};

struct OpenResult {
  OpenFault fault = OpenFault::None;
  std::string reason;  // what SQLite or the system said; empty when open
};

// Opens `path` into `db` (null unless the result is None). `check` runs after the tables are
// set up and before anything is committed: a failure leaves the file as it was and makes it
// unreadable (the writer prepares its statements there, which finds columns missing).
OpenResult OpenJournalDb(const std::string& path, sqlite3*& db,
                         const std::function<Status(sqlite3*)>& check);

// Whether an SQLite result code means the file's content cannot be read as a database.
bool MeansUnreadable(int rc);

// Ok for SQLITE_OK, SQLITE_ROW and SQLITE_DONE; otherwise a failure with SQLite's own words
// ("database or disk is full"), which is what the operator is told.
Status SqlStatus(sqlite3* db, int rc);

// Renames `path` and its -wal and -shm files to `path`.broken-YYYYMMDD-HHMMSS (local time of
// `when`; a -2, -3 ... is added when that name is taken). `movedTo` names the new file.
Status MoveJournalAside(const std::string& path, Time when, std::string& movedTo);

}  // namespace windrel::journal
