#include "JournalDb.h"

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "JournalIdentity.h"
#include "JournalSchema.h"
#include "SqlStatement.h"

namespace windrel::journal {

namespace {

namespace fs = std::filesystem;

// Runs `sql` and reads the first column of its first row into `value`; SQLITE_OK or the error.
int FirstValue(sqlite3* db, const char* sql, std::string& value) {
  SqlStatement statement;
  if (int rc = statement.Prepare(db, sql); rc != SQLITE_OK) return rc;
  int rc = statement.Step();
  if (rc == SQLITE_ROW) {
    value = statement.Text(0);
    return SQLITE_OK;
  }
  value.clear();
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// Closes `db` and says what `rc` means for the file.
OpenResult Fault(sqlite3*& db, int rc) {
  OpenResult result;
  result.fault = MeansUnreadable(rc) ? OpenFault::Unreadable : OpenFault::Unavailable;
  result.reason = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  sqlite3_close_v2(db);
  db = nullptr;
  return result;
}

OpenResult Unreadable(sqlite3*& db, std::string reason) {
  sqlite3_close_v2(db);
  db = nullptr;
  return {OpenFault::Unreadable, std::move(reason)};
}

void KeepLog(sqlite3* db, bool keep) {
  int persist = keep ? 1 : 0;
  sqlite3_file_control(db, "main", SQLITE_FCNTL_PERSIST_WAL, &persist);
}

std::string Stamp(Time when) {
  std::time_t seconds = Clock::to_time_t(when);
  std::tm local{};
  localtime_r(&seconds, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

// A new file, or one made before journals had an identity, gets its own now; a file that has
// one keeps it for good.
int GiveIdentity(sqlite3* db) {
  SqlStatement give;
  int rc = give.Prepare(
      db,
      "INSERT INTO identity(one, journal) SELECT 1, ?1 WHERE NOT EXISTS (SELECT 1 FROM identity)");
  if (rc != SQLITE_OK) return rc;
  rc = give.Bind(1, NewJournalId()).Run();
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

bool Taken(const std::string& path) {
  std::error_code error;
  return fs::exists(path, error) || fs::exists(path + "-wal", error) ||
         fs::exists(path + "-shm", error);
}

}  // namespace

bool MeansUnreadable(int rc) {
  int primary = rc & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

Status SqlStatus(sqlite3* db, int rc) {
  if (rc == SQLITE_OK || rc == SQLITE_ROW || rc == SQLITE_DONE) return Status::Ok();
  return Status::Failure(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
}

OpenResult OpenJournalDb(const std::string& path, sqlite3*& db,
                         const std::function<Status(sqlite3*)>& check) {
  db = nullptr;
  if (path.empty()) return {OpenFault::Unavailable, "no journal file is named"};
  std::error_code error;
  if (fs::path folder = fs::path(path).parent_path(); !folder.empty()) {
    fs::create_directories(folder, error);
    if (error) {
      return {OpenFault::Unavailable,
              "cannot make the folder " + folder.string() + ": " + error.message()};
    }
  }
  int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) return Fault(db, rc);
  sqlite3_extended_result_codes(db, 1);
  // Readers hold no lock that stops a write in write-ahead logging, but a checkpoint may wait.
  sqlite3_busy_timeout(db, 5000);
  // Until the file proves readable it is read, not changed: closing keeps its -wal file, which
  // SQLite would otherwise fold in or delete, so that a file moved aside is moved as it was.
  KeepLog(db, true);

  std::string value;
  if (rc = FirstValue(db, "PRAGMA quick_check", value); rc != SQLITE_OK) return Fault(db, rc);
  if (value != "ok") return Unreadable(db, "damaged: " + value);
  if (rc = FirstValue(db, "PRAGMA user_version", value); rc != SQLITE_OK) return Fault(db, rc);
  const int version = std::atoi(value.c_str());
  if (version > SCHEMA_VERSION) {
    return Unreadable(db, "written by a newer station (journal version " + value + ")");
  }

  // All tables or none: a file with tables of another shape under our names is left as it was.
  rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_exec(db, SCHEMA_SQL, nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK) rc = GiveIdentity(db);
  // A new file, or one of an older version, which the tables just made bring up to this one.
  if (rc == SQLITE_OK && version < SCHEMA_VERSION) {
    const std::string set = "PRAGMA user_version=" + std::to_string(SCHEMA_VERSION);
    rc = sqlite3_exec(db, set.c_str(), nullptr, nullptr, nullptr);
  }
  if (rc == SQLITE_OK) {
    if (Status checked = check(db); !checked) {
      sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
      return Unreadable(db, "its tables are not a journal's: " + checked.Reason());
    }
    rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  }
  if (rc != SQLITE_OK) {
    const std::string reason = sqlite3_errmsg(db);
    if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    if ((rc & 0xff) == SQLITE_ERROR || MeansUnreadable(rc)) {
      return Unreadable(db, "its tables are not a journal's: " + reason);
    }
    sqlite3_close_v2(db);
    db = nullptr;
    return {OpenFault::Unavailable, reason};
  }

  if (rc = FirstValue(db, "PRAGMA journal_mode=WAL", value); rc != SQLITE_OK) {
    return Fault(db, rc);
  }
  if (value != "wal") {
    sqlite3_close_v2(db);
    db = nullptr;
    return {OpenFault::Unavailable, "write-ahead logging is not possible here (" + value + ")"};
  }
  KeepLog(db, false);
  return {};
}

Status MoveJournalAside(const std::string& path, Time when, std::string& movedTo) {
  const std::string base = path + ".broken-" + Stamp(when);
  movedTo = base;
  for (int n = 2; Taken(movedTo); ++n) movedTo = base + "-" + std::to_string(n);

  std::error_code error;
  fs::rename(path, movedTo, error);
  if (error && fs::exists(path)) {
    return Status::Failure("cannot move " + path + " aside to " + movedTo + ": " + error.message());
  }
  // The log and index files belong to the moved file; a new journal must not find them.
  for (const char* suffix : {"-wal", "-shm"}) {
    const std::string from = path + suffix;
    if (!fs::exists(from, error)) continue;
    fs::rename(from, movedTo + suffix, error);
    if (error) {
      return Status::Failure("cannot move " + from + " aside to " + movedTo + suffix + ": " +
                             error.message());
    }
  }
  return Status::Ok();
}

}  // namespace windrel::journal
