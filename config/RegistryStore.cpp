/*
 * Keeps one lazily opened SQLite connection to the registry file and provides keys and value
 * groups on top of it. Connect opens the file (creating it for writers), and CheckUsable refuses
 * anything but an empty file or a store of this schema. CreateSchema lays out the two tables once
 * per connection, and FindKey and InsertKey map a key path to its row id. OpenKey only reads and
 * leaves a missing file alone, while CreateKey and WriteGroup connect with creation and set up the
 * schema first.
 */
#include "RegistryStore.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "SqliteStatement.h"

namespace windrel {

namespace {

using detail::SqliteStatement;

// Marks the file as ours, so that some other program's database is never taken for a store.
constexpr std::int64_t APPLICATION_ID = 0x4B524D57;  // "KRMW"
// Written as user_version by SCHEMA and demanded by CheckUsable of every non-empty file, so the
// literal and this constant must change together.
constexpr std::int64_t SCHEMA_VERSION = 1;
// How long a statement waits for another connection's lock before failing as busy; Connect sets it
// on each new connection.
constexpr int BUSY_TIMEOUT_MS = 5000;

constexpr const char* SCHEMA =
    "CREATE TABLE reg_keys("
    "  id INTEGER PRIMARY KEY,"
    "  path TEXT NOT NULL UNIQUE COLLATE NOCASE CHECK(length(path) > 0));"
    "CREATE TABLE reg_values("
    "  key_id INTEGER NOT NULL REFERENCES reg_keys(id),"
    "  name TEXT NOT NULL COLLATE NOCASE CHECK(length(name) > 0),"
    "  type INTEGER NOT NULL,"
    "  data BLOB NOT NULL,"
    "  UNIQUE(key_id, name));"
    "PRAGMA application_id = 1263684951;"
    "PRAGMA user_version = 1;";
static_assert(APPLICATION_ID == 1263684951);

}  // namespace

RegistryStore::RegistryStore(std::string path) : path_(std::move(path)) {}

RegistryStore::~RegistryStore() {
  sqlite3_close(db_);
}

Status RegistryStore::Fail(const std::string& why) const {
  return Status::Failure("registry " + path_ + ": " + why);
}

Status RegistryStore::FailSql(const std::string& doing) const {
  return Fail(doing + ": " + (db_ ? sqlite3_errmsg(db_) : "no connection"));
}

// sqlite3_exec hands back a message it allocated, freed here with sqlite3_free; when it gives
// none, the connection's last error text is used instead.
Status RegistryStore::Exec(const char* sql) {
  char* message = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) == SQLITE_OK) return Status::Ok();
  std::string why = message ? message : sqlite3_errmsg(db_);
  sqlite3_free(message);
  return Fail(why);
}

// A file that is not a database, fails its quick check or holds another schema is refused;
// nothing is written to it. `empty` tells that the file holds no tables yet.
Status RegistryStore::CheckUsable(bool& empty) {
  {
    // quick_check answers a single row "ok" on a sound file; otherwise its first row describes a
    // problem it found.
    SqliteStatement check(db_, "PRAGMA quick_check");
    if (!check.Prepared()) return FailSql("cannot be read");
    int rc = check.Step();
    if (rc != SQLITE_ROW) return FailSql("cannot be read");
    if (check.Text(0) != "ok") {
      return Fail("damaged, quick check says: " + std::string(check.Text(0)));
    }
  }
  std::int64_t tables = 0, app_id = 0, version = 0;
  {
    SqliteStatement count(db_, "SELECT count(*) FROM sqlite_master");
    if (!count.Prepared() || count.Step() != SQLITE_ROW) return FailSql("cannot be read");
    tables = count.Int(0);
  }
  {
    SqliteStatement id(db_, "PRAGMA application_id");
    if (!id.Prepared() || id.Step() != SQLITE_ROW) return FailSql("cannot be read");
    app_id = id.Int(0);
  }
  {
    SqliteStatement ver(db_, "PRAGMA user_version");
    if (!ver.Prepared() || ver.Step() != SQLITE_ROW) return FailSql("cannot be read");
    version = ver.Int(0);
  }
  // A file counts as empty when it has no schema entries and no application id, as a zero-length
  // or freshly created file has; a file with tables but id 0 is not empty and is refused just
  // below as another program's.
  empty = tables == 0 && app_id == 0;
  if (empty) return Status::Ok();
  if (app_id != APPLICATION_ID) {
    return Fail("not a KRM Windrel registry (a database of some other program)");
  }
  if (version != SCHEMA_VERSION) {
    return Fail("unknown registry schema version " + std::to_string(version));
  }
  SqliteStatement ours(db_,
                       "SELECT count(*) FROM sqlite_master WHERE type = 'table' "
                       "AND name IN ('reg_keys', 'reg_values')");
  if (!ours.Prepared() || ours.Step() != SQLITE_ROW) return FailSql("cannot be read");
  if (ours.Int(0) != 2) return Fail("registry tables are missing (wrong schema)");
  return Status::Ok();
}

Status RegistryStore::Connect(bool create) {
  // A failed Connect leaves db_ null, so the next call starts again from scratch.
  if (db_) return Status::Ok();
  if (!create) {
    struct stat info {};
    if (::stat(path_.c_str(), &info) != 0) {
      if (errno == ENOENT) return Status::Ok();  // no file: no keys, and nothing to report
      return Fail(std::strerror(errno));
    }
  } else {
    std::error_code ec;
    const auto folder = std::filesystem::path(path_).parent_path();
    if (!folder.empty()) std::filesystem::create_directories(folder, ec);
    if (ec) return Fail("cannot create folder " + folder.string() + ": " + ec.message());
  }
  const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
  // SQLite may hand back a handle even when opening fails; the message is taken from it before it
  // is closed, since FailSql reads db_.
  if (sqlite3_open_v2(path_.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
    const Status failed = FailSql("cannot be opened");
    sqlite3_close(db_);
    db_ = nullptr;
    return failed;
  }
  sqlite3_extended_result_codes(db_, 1);
  sqlite3_busy_timeout(db_, BUSY_TIMEOUT_MS);
  bool empty = false;
  // synchronous=FULL with the rollback journal: a power cut leaves the old or the new group.
  Status usable = CheckUsable(empty);
  if (usable) usable = Exec("PRAGMA synchronous = FULL");
  // An unusable file, or one where synchronous cannot be set, is closed again and left untouched.
  if (!usable) {
    sqlite3_close(db_);
    db_ = nullptr;
  }
  return usable;
}

Status RegistryStore::CreateSchema() {
  if (hasSchema_) return Status::Ok();
  // IMMEDIATE takes the write lock before the check, so two creators cannot both see an empty file
  // and both run SCHEMA; the later one finds the tables and only commits.
  if (Status begun = Exec("BEGIN IMMEDIATE"); !begun) return begun;
  // Another process may have set the file up while we waited for the lock.
  bool empty = false;
  Status done = CheckUsable(empty);
  if (done && empty) done = Exec(SCHEMA);
  if (done) done = Exec("COMMIT");
  // After a rollback hasSchema_ stays false, so the next write tries the whole setup again.
  if (!done) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  hasSchema_ = done.IsOk();
  return done;
}

Status RegistryStore::FindKey(std::string_view key, std::int64_t& id, bool& found) {
  found = false;
  SqliteStatement find(db_, "SELECT id FROM reg_keys WHERE path = ?1");
  // Preparing fails when reg_keys does not exist; on an empty file reached through OpenKey that
  // just means the key is not there, and any other cause is reported.
  if (!find.Prepared()) {
    // A file that has not been set up yet holds no keys.
    SqliteStatement tables(db_, "SELECT count(*) FROM sqlite_master");
    if (tables.Prepared() && tables.Step() == SQLITE_ROW && tables.Int(0) == 0) {
      return Status::Ok();
    }
    return FailSql("cannot look up key");
  }
  find.Bind(1, key);
  const int rc = find.Step();
  if (rc == SQLITE_ROW) {
    id = find.Int(0);
    found = true;
    return Status::Ok();
  }
  if (rc == SQLITE_DONE) return Status::Ok();
  return FailSql("cannot look up key");
}

Status RegistryStore::InsertKey(std::string_view key, std::int64_t& id) {
  SqliteStatement insert(db_, "INSERT INTO reg_keys(path) VALUES(?1)");
  if (!insert.Prepared()) return FailSql("cannot create key");
  insert.Bind(1, key);
  if (insert.Step() != SQLITE_DONE) return FailSql("cannot create key");
  id = sqlite3_last_insert_rowid(db_);
  return Status::Ok();
}

Status RegistryStore::OpenKey(std::string_view key, RegistryKey& out) {
  out = RegistryKey();
  if (Status connected = Connect(false); !connected) return connected;
  if (!db_) return Status::Ok();
  std::int64_t id = 0;
  bool found = false;
  if (Status looked = FindKey(key, id, found); !looked || !found) return looked;
  out.store_ = this;
  out.id_ = id;
  out.path_ = std::string(key);
  return Status::Ok();
}

Status RegistryStore::CreateKey(std::string_view key, RegistryKey& out) {
  out = RegistryKey();
  if (key.empty()) return Fail("empty key name");
  if (Status connected = Connect(true); !connected) return connected;
  if (Status schema = CreateSchema(); !schema) return schema;
  std::int64_t id = 0;
  bool found = false;
  if (Status looked = FindKey(key, id, found); !looked) return looked;
  if (!found) {
    // A concurrent creator wins the race harmlessly: look the key up again after a refusal.
    if (Status inserted = InsertKey(key, id); !inserted) {
      // When the second lookup also fails or still finds nothing, the insert's own failure is
      // returned rather than the lookup's.
      if (!FindKey(key, id, found) || !found) return inserted;
    }
  }
  out.store_ = this;
  out.id_ = id;
  out.path_ = std::string(key);
  return Status::Ok();
}

Status RegistryStore::WriteValue(std::int64_t key_id, const RegValue& value) {
  // For a name already present (compared without case) only type and data are replaced, so the row
  // keeps its first spelling of the name and its place in Enumerate.
  SqliteStatement upsert(db_,
                         "INSERT INTO reg_values(key_id, name, type, data) VALUES(?1, ?2, ?3, ?4) "
                         "ON CONFLICT(key_id, name) DO UPDATE SET type = excluded.type, "
                         "data = excluded.data");
  if (!upsert.Prepared()) return FailSql("cannot write value");
  upsert.Bind(1, key_id);
  upsert.Bind(2, value.name);
  upsert.Bind(3, static_cast<std::int64_t>(value.type));
  upsert.BindBlob(4, value.data.data(), value.data.size());
  if (upsert.Step() != SQLITE_DONE) return FailSql("cannot write value \"" + value.name + "\"");
  return Status::Ok();
}

Status RegistryStore::WriteGroup(std::string_view key, std::span<const RegValue> values) {
  if (key.empty()) return Fail("empty key name");
  if (Status connected = Connect(true); !connected) return connected;
  if (Status schema = CreateSchema(); !schema) return schema;
  // The transaction covers the key lookup and creation as well as every value, so a new key row is
  // undone together with the values; the schema was committed on its own before and stays.
  if (Status begun = Exec("BEGIN IMMEDIATE"); !begun) return begun;
  std::int64_t id = 0;
  bool found = false;
  Status done = FindKey(key, id, found);
  if (done && !found) done = InsertKey(key, id);
  for (std::size_t i = 0; done && i < values.size(); ++i) done = WriteValue(id, values[i]);
  if (done) done = Exec("COMMIT");
  if (!done) {
    // Example: when the third of five values fails, the rollback removes the first two and any key
    // row this call made, and the reason gains " (nothing was written)".
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return Status::Failure(done.Reason() + " (nothing was written)");
  }
  return done;
}

}  // namespace windrel
