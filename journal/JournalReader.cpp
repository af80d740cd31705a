/*
 * Reads the journal through a read-only SQLite connection. Open checks that the file exists, that
 * it holds both the coils and events tables, and that its schema version is one this code reads;
 * it then loads the identity that every record carries. The list methods build a SELECT from a
 * fixed column list, a WHERE from QueryConditions with its values bound, an order and a LIMIT, and
 * turn each row into a record. Coil pages then get their cycle steps from a second query over the
 * page's number range. Failures come back as a Status from Failed, naming the step, the path and
 * SQLite's message.
 */
#include "JournalReader.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <string_view>

#include "JournalQuery.h"
#include "JournalSchema.h"
#include "JournalTime.h"
#include "SqliteStatement.h"

namespace windrel::journal {

using detail::SqliteStatement;

namespace {

// How long, in milliseconds, a statement retries on a lock the writer holds before SQLite reports
// busy.
constexpr int BUSY_TIMEOUT_MS = 2000;

// The column order here is the index order ReadCoil reads, from 0 for number to 16 for
// drive_errors, so a column added or moved must change both.
constexpr const char* COIL_COLUMNS =
    "SELECT number, recipe, recipe_sha256, outcome, started, ended, num_coils, direction, layers, "
    "home, tensions, rows, rows_streamed, rows_sent_again, rows_stale, link_faults, drive_errors "
    "FROM coils";

// The column order matches ReadEvent's indexes 0 to 7.
constexpr const char* EVENT_COLUMNS =
    "SELECT id, time, last_time, count, kind, coil, text, code FROM events";

// Parses a ';'-separated list and drops any part that does not start with a number of type Number,
// so "10;x;;30" gives {10, 30} and empty text gives an empty list. A part with trailing text, such
// as "12a", still gives 12, because from_chars stops at the first character that is not a digit.
template <typename Number>
std::vector<Number> SplitNumbers(std::string_view text) {
  std::vector<Number> numbers;
  while (!text.empty()) {
    const auto end = text.find(';');
    const std::string_view part = text.substr(0, end);
    Number value{};
    if (std::from_chars(part.data(), part.data() + part.size(), value).ec == std::errc()) {
      numbers.push_back(value);
    }
    // For the last part, find returned npos and substr took the rest, so the loop ends here.
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return numbers;
}

// Any name that is neither the stop name nor the resume name, an unknown one included, reads as
// Cycle Start.
CoilMarkKind MarkKind(std::string_view name) {
  if (name == CoilMarkName(CoilMarkKind::Stop)) return CoilMarkKind::Stop;
  if (name == CoilMarkName(CoilMarkKind::Resume)) return CoilMarkKind::Resume;
  return CoilMarkKind::CycleStart;
}

// Fills a record from one row of COIL_COLUMNS and copies the reader's identity into it.
CoilRecord ReadCoil(const SqliteStatement& row, const std::string& journal) {
  CoilRecord coil;
  coil.journal = journal;
  coil.number = row.Int(0);
  coil.recipe = row.Text(1);
  coil.recipeSha256 = row.Text(2);
  // An outcome name this code does not know reads as Running. Such a coil then shows as still
  // running, and CoilsAfter stops at it.
  coil.outcome = OutcomeFromName(row.Text(3)).value_or(Outcome::Running);
  coil.started = FromStoredTime(row.Int(4));
  // A NULL in ended leaves `ended` empty, which is how a running coil is shown.
  if (!row.IsNull(5)) coil.ended = FromStoredTime(row.Int(5));
  coil.numCoils = static_cast<std::int32_t>(row.Int(6));
  coil.direction = static_cast<std::int32_t>(row.Int(7));
  coil.layers = static_cast<std::int32_t>(row.Int(8));
  coil.home = static_cast<float>(row.Double(9));
  // Tensions, like drive errors below, are stored as ';'-separated text.
  coil.tensions = SplitNumbers<std::int32_t>(row.Text(10));
  coil.rows = static_cast<std::int32_t>(row.Int(11));
  coil.rowsStreamed = static_cast<std::int32_t>(row.Int(12));
  coil.rowsSentAgain = static_cast<std::int32_t>(row.Int(13));
  coil.rowsStale = static_cast<std::int32_t>(row.Int(14));
  coil.linkFaults = static_cast<std::int32_t>(row.Int(15));
  coil.driveErrors = SplitNumbers<std::int64_t>(row.Text(16));
  return coil;
}

// Fills a record from one row of EVENT_COLUMNS.
EventRecord ReadEvent(const SqliteStatement& row, const std::string& journal) {
  EventRecord event;
  event.journal = journal;
  event.id = row.Int(0);
  event.time = FromStoredTime(row.Int(1));
  event.lastTime = FromStoredTime(row.Int(2));
  event.count = row.Int(3);
  // An unknown kind name reads as a station event.
  event.kind = EventKindFromName(row.Text(4)).value_or(EventKind::Station);
  // A NULL coil leaves `coil` empty: the event belongs to no coil.
  if (!row.IsNull(5)) event.coil = row.Int(5);
  event.text = row.Text(6);
  event.code = row.Int(7);
  return event;
}

// One read transaction for a page and what goes with it: the file is locked once, not once a
// row, and everything read is of one moment of the journal.
class ReadTransaction {
 public:
  // A plain BEGIN is deferred, so the read lock is taken at the first SELECT and held until the
  // COMMIT in the destructor. Every statement in between sees one snapshot.
  explicit ReadTransaction(sqlite3* db) : db_(db) {
    sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr);
  }
  ~ReadTransaction() { sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr); }
  ReadTransaction(const ReadTransaction&) = delete;
  ReadTransaction& operator=(const ReadTransaction&) = delete;

 private:
  sqlite3* db_;
};

// Turns a coil filter into bound conditions. Each unset field adds nothing, so an empty filter
// selects every coil. Times are bound as stored integers and the outcome as its name.
QueryConditions CoilConditions(const CoilFilter& filter) {
  QueryConditions where;
  if (filter.since) where.Add("started >= ?", ToStoredTime(*filter.since));
  if (filter.until) where.Add("started < ?", ToStoredTime(*filter.until));
  if (!filter.recipe.empty()) where.Add("recipe = ?", filter.recipe);
  if (filter.outcome) where.Add("outcome = ?", std::string(OutcomeName(*filter.outcome)));
  return where;
}

// Works like CoilConditions, on the event's time, kind name and coil number.
QueryConditions EventConditions(const EventFilter& filter) {
  QueryConditions where;
  if (filter.since) where.Add("time >= ?", ToStoredTime(*filter.since));
  if (filter.until) where.Add("time < ?", ToStoredTime(*filter.until));
  if (filter.kind) where.Add("kind = ?", std::string(EventKindName(*filter.kind)));
  if (filter.coil) where.Add("coil = ?", *filter.coil);
  return where;
}

}  // namespace

// Closing a null handle does nothing, so a reader that was never opened is destroyed without
// error.
JournalReader::~JournalReader() {
  sqlite3_close(db_);
}

Status JournalReader::Open(const std::string& path) {
  // Any earlier connection is closed first, so Open can be called again on the same reader.
  sqlite3_close(db_);
  db_ = nullptr;
  path_ = path;
  // A missing file gets its own plain failure before SQLite is asked to open it.
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    return Status::Failure("no production journal at " + path);
  }
  // Read-only, but not immutable: the station may be writing it meanwhile.
  if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) !=
      SQLITE_OK) {
    // sqlite3_open_v2 leaves db_ null only when it cannot allocate a handle. Otherwise the handle
    // carries the error message and still has to be closed.
    const std::string reason = db_ ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close(db_);
    db_ = nullptr;
    return Status::Failure("cannot open the production journal " + path + ": " + reason);
  }
  // Statements that meet the writer's lock keep retrying for up to BUSY_TIMEOUT_MS, then fail as
  // busy.
  sqlite3_busy_timeout(db_, BUSY_TIMEOUT_MS);
  bool isJournal = false;
  std::string reason;
  {
    // Finalized before a close: a connection with a statement left open does not close (a file
    // the writer has only just made, its tables not yet there, would leak a connection a look).
    SqliteStatement tables(db_,
                           "SELECT count(*) FROM sqlite_master WHERE name IN ('coils','events')");
    // Both tables must be there, which gives a count of 2. A file that is not SQLite fails at
    // prepare or step instead, and sqlite3_errmsg gives the reason.
    isJournal = tables.Prepared() && tables.Step() == SQLITE_ROW && tables.Int(0) == 2;
    if (!isJournal) reason = sqlite3_errmsg(db_);
  }
  if (!isJournal) {
    sqlite3_close(db_);
    db_ = nullptr;
    return Status::Failure(path + " is not a production journal (" + reason + ")");
  }
  // A newer station may have changed what the columns mean: reading it as this version would
  // show wrong records rather than none.
  std::int64_t version = 0;
  {
    // A file that never set user_version reads 0, so it passes the check below.
    SqliteStatement read(db_, "PRAGMA user_version");
    if (read.Prepared() && read.Step() == SQLITE_ROW) version = read.Int(0);
  }
  // An older version is read as it is; only a newer one is refused.
  if (version > SCHEMA_VERSION) {
    sqlite3_close(db_);
    db_ = nullptr;
    return Status::Failure(path + " is a production journal of version " + std::to_string(version) +
                           ", written by a newer station; this one reads " + "versions up to " +
                           std::to_string(SCHEMA_VERSION));
  }
  return ReadIdentity();
}

// The identity table is optional. Without it, or with it empty, journal_ stays empty and the open
// still succeeds. With several rows, only the first row stepped is used.
Status JournalReader::ReadIdentity() {
  journal_.clear();
  SqliteStatement table(db_, "SELECT count(*) FROM sqlite_master WHERE name = 'identity'");
  if (!table.Prepared() || table.Step() != SQLITE_ROW) return Failed("reading the identity");
  if (table.Int(0) == 0) return Status::Ok();
  SqliteStatement query(db_, "SELECT journal FROM identity");
  if (!query.Prepared()) return Failed("reading the identity");
  const int step = query.Step();
  if (step == SQLITE_ROW) {
    journal_ = query.Text(0);
  } else if (step != SQLITE_DONE) {
    return Failed("reading the identity");
  }
  return Status::Ok();
}

// Builds the failure text from the step being done, the path and SQLite's latest message on this
// connection.
Status JournalReader::Failed(const char* doing) const {
  return Status::Failure(std::string(doing) + " in " + path_ + ": " +
                         (db_ ? sqlite3_errmsg(db_) : "the journal is not open"));
}

// Pages go newest first, and the caller passes the smallest number of the last page as `below` to
// get the next page. For example, with coils 1 to 250 and a limit of 100, below 0 gives 250 down
// to 151, and below 151 gives 150 down to 51.
Status JournalReader::Coils(const CoilFilter& filter, std::int64_t below, int limit,
                            std::vector<CoilRecord>& out) const {
  out.clear();
  if (!db_) return Failed("reading coils");
  // The transaction is declared before the statements, so it is destroyed after them and its
  // COMMIT runs once they are gone.
  const ReadTransaction read(db_);
  QueryConditions where = CoilConditions(filter);
  // A `below` of 0 or less adds no condition, so the page starts at the newest coil.
  if (below > 0) where.Add("number < ?", below);
  // The limit is written into the SQL text. The filter's values are bound by BindTo in the order
  // they were added, which matches the order of their '?' in the text.
  const std::string sql = std::string(COIL_COLUMNS) + where.Sql() + " ORDER BY number DESC LIMIT " +
                          std::to_string(limit);
  SqliteStatement query(db_, sql.c_str());
  if (!query.Prepared()) return Failed("reading coils");
  where.BindTo(query);
  int step = SQLITE_ROW;
  while ((step = query.Step()) == SQLITE_ROW) out.push_back(ReadCoil(query, journal_));
  if (step != SQLITE_DONE) return Failed("reading coils");
  // The marks are read inside the same transaction, so they belong to the same moment as the
  // coils.
  return ReadPageMarks(out);
}

// Merges the marks of every coil from the page's oldest number to its newest into the page in one
// pass. The marks come in ascending coil order, so a cursor walks the page from its back, the
// oldest coil, forward. For example, page {9, 7, 4} asks for coils 4 to 9: marks of 4 go onto 4,
// marks of 5 and 6 are skipped, and marks of 9 go onto the front record.
Status JournalReader::ReadPageMarks(std::vector<CoilRecord>& page) const {
  if (page.empty()) return Status::Ok();
  // The page is newest first; its steps come oldest coil first, each coil's in order.
  SqliteStatement query(db_,
                        "SELECT coil, time, kind FROM marks WHERE coil BETWEEN ?1 AND ?2 "
                        "ORDER BY coil, rowid");
  if (!query.Prepared()) return Failed("reading the coils' cycle steps");
  query.Bind(1, page.back().number);
  query.Bind(2, page.front().number);
  auto coil = page.rbegin();
  int step = SQLITE_ROW;
  while ((step = query.Step()) == SQLITE_ROW) {
    const std::int64_t number = query.Int(0);
    while (coil != page.rend() && coil->number < number) ++coil;
    // A break here leaves step at SQLITE_ROW, and the return below counts that as success.
    if (coil == page.rend()) break;
    if (coil->number != number) continue;  // a coil the filter left out
    coil->marks.push_back({FromStoredTime(query.Int(1)), MarkKind(query.Text(2))});
  }
  return step == SQLITE_DONE || step == SQLITE_ROW ? Status::Ok()
                                                   : Failed("reading the coils' cycle steps");
}

// Appends one coil's marks in rowid order to coil.marks without clearing it first; Coil calls it
// on a freshly read record.
Status JournalReader::ReadMarks(CoilRecord& coil) const {
  SqliteStatement query(db_, "SELECT time, kind FROM marks WHERE coil = ?1 ORDER BY rowid");
  if (!query.Prepared()) return Failed("reading a coil's cycle steps");
  query.Bind(1, coil.number);
  int step = SQLITE_ROW;
  while ((step = query.Step()) == SQLITE_ROW) {
    coil.marks.push_back({FromStoredTime(query.Int(0)), MarkKind(query.Text(1))});
  }
  return step == SQLITE_DONE ? Status::Ok() : Failed("reading a coil's cycle steps");
}

// Uses the same conditions as Coils but without `below`, so the count covers every page of the
// filter.
Status JournalReader::CountCoils(const CoilFilter& filter, std::int64_t& count) const {
  if (!db_) return Failed("counting coils");
  const QueryConditions where = CoilConditions(filter);
  return Count("SELECT count(*) FROM coils", where, count);
}

// Pages by id the way Coils pages by number. No second query follows, and no read transaction is
// opened.
Status JournalReader::Events(const EventFilter& filter, std::int64_t below, int limit,
                             std::vector<EventRecord>& out) const {
  out.clear();
  if (!db_) return Failed("reading events");
  QueryConditions where = EventConditions(filter);
  if (below > 0) where.Add("id < ?", below);
  const std::string sql =
      std::string(EVENT_COLUMNS) + where.Sql() + " ORDER BY id DESC LIMIT " + std::to_string(limit);
  SqliteStatement query(db_, sql.c_str());
  if (!query.Prepared()) return Failed("reading events");
  where.BindTo(query);
  int step = SQLITE_ROW;
  while ((step = query.Step()) == SQLITE_ROW) out.push_back(ReadEvent(query, journal_));
  return step == SQLITE_DONE ? Status::Ok() : Failed("reading events");
}

Status JournalReader::ForwardedMark(const std::string& stream, std::int64_t& upto,
                                    std::int64_t& count) const {
  return StreamMark("forwarded", stream, upto, count);
}

Status JournalReader::DurableMark(const std::string& stream, std::int64_t& upto,
                                  std::int64_t& count) const {
  return StreamMark("durable", stream, upto, count);
}

// The table name goes into the SQL text only after sqlite_master confirms it exists. Both callers
// pass it as a literal.
Status JournalReader::StreamMark(const char* table, const std::string& stream, std::int64_t& upto,
                                 std::int64_t& count) const {
  upto = count = 0;
  if (!db_) return Failed("reading the plant link's marks");
  SqliteStatement exists(db_, "SELECT count(*) FROM sqlite_master WHERE name = ?1");
  if (!exists.Prepared()) return Failed("reading the plant link's marks");
  exists.Bind(1, std::string_view(table));
  if (exists.Step() != SQLITE_ROW) return Failed("reading the plant link's marks");
  // A journal made before this table existed has no such table; the result is 0 and 0, not a
  // failure.
  if (exists.Int(0) == 0) return Status::Ok();
  const std::string sql = std::string("SELECT upto, count FROM ") + table + " WHERE stream = ?1";
  SqliteStatement query(db_, sql.c_str());
  if (!query.Prepared()) return Failed("reading the plant link's marks");
  query.Bind(1, stream);
  const int step = query.Step();
  // A missing row for the stream also leaves 0 and 0.
  if (step == SQLITE_ROW) {
    upto = query.Int(0);
    count = query.Int(1);
  } else if (step != SQLITE_DONE) {
    return Failed("reading the plant link's marks");
  }
  return Status::Ok();
}

// Returns ended coils oldest first, from just after `number` up to `through`, and stops at the
// first running coil, so nothing after that coil is returned. For example, number 10 and through
// 13, with coil 11 ended, 12 running and 13 ended, give only coil 11.
Status JournalReader::CoilsAfter(std::int64_t number, std::int64_t through, int limit,
                                 std::vector<CoilRecord>& out) const {
  out.clear();
  if (!db_) return Failed("reading coils");
  const ReadTransaction read(db_);
  const std::string sql = std::string(COIL_COLUMNS) +
                          " WHERE number > ?1 AND number <= ?2 ORDER BY number LIMIT " +
                          std::to_string(limit);
  SqliteStatement query(db_, sql.c_str());
  if (!query.Prepared()) return Failed("reading coils");
  query.Bind(1, number);
  query.Bind(2, through);
  int step = SQLITE_ROW;
  while ((step = query.Step()) == SQLITE_ROW) {
    CoilRecord coil = ReadCoil(query, journal_);
    if (coil.outcome == Outcome::Running) break;
    out.push_back(std::move(coil));
  }
  // A break on a running coil leaves step at SQLITE_ROW, which is not a failure.
  if (step != SQLITE_DONE && step != SQLITE_ROW) return Failed("reading coils");
  // The page's steps are read newest first, as the Production view's pages come.
  std::reverse(out.begin(), out.end());
  Status marks = ReadPageMarks(out);
  // The list goes back to oldest first, the order returned; each coil keeps its marks through both
  // reversals.
  std::reverse(out.begin(), out.end());
  return marks;
}

// The bounds compare (id, count) pairs in order: a row qualifies if it comes after (id, count) and
// at or before (throughId, throughCount). For example, id 5, count 3, throughId 8 and throughCount
// 2 return event 5 if its count is now above 3, then events 6 and 7, and event 8 only while its
// count is at most 2.
Status JournalReader::EventsAfter(std::int64_t id, std::int64_t count, std::int64_t throughId,
                                  std::int64_t throughCount, int limit,
                                  std::vector<EventRecord>& out) const {
  out.clear();
  if (!db_) return Failed("reading events");
  const ReadTransaction read(db_);
  const std::string sql = std::string(EVENT_COLUMNS) +
                          " WHERE ((id = ?1 AND count > ?2) OR id > ?1)"
                          " AND (id < ?3 OR (id = ?3 AND count <= ?4)) ORDER BY id LIMIT " +
                          std::to_string(limit);
  SqliteStatement query(db_, sql.c_str());
  if (!query.Prepared()) return Failed("reading events");
  query.Bind(1, id);
  query.Bind(2, count);
  query.Bind(3, throughId);
  query.Bind(4, throughCount);
  int step = SQLITE_ROW;
  while ((step = query.Step()) == SQLITE_ROW) out.push_back(ReadEvent(query, journal_));
  return step == SQLITE_DONE ? Status::Ok() : Failed("reading events");
}

Status JournalReader::CountEvents(const EventFilter& filter, std::int64_t& count) const {
  if (!db_) return Failed("counting events");
  return Count("SELECT count(*) FROM events", EventConditions(filter), count);
}

// Appends the conditions to `select` and binds their values. A count without GROUP BY always
// yields one row, even when nothing matches, so a missing row means failure.
Status JournalReader::Count(const char* select, const QueryConditions& where,
                            std::int64_t& count) const {
  const std::string sql = std::string(select) + where.Sql();
  SqliteStatement query(db_, sql.c_str());
  if (!query.Prepared()) return Failed("counting");
  where.BindTo(query);
  if (query.Step() != SQLITE_ROW) return Failed("counting");
  count = query.Int(0);
  return Status::Ok();
}

// Reads one coil and its marks. SQLITE_DONE on the first step means there is no such coil, and the
// failure names the number rather than SQLite's message.
Status JournalReader::Coil(std::int64_t number, CoilRecord& out) const {
  if (!db_) return Failed("reading a coil");
  const std::string sql = std::string(COIL_COLUMNS) + " WHERE number = ?1";
  SqliteStatement query(db_, sql.c_str());
  if (!query.Prepared()) return Failed("reading a coil");
  query.Bind(1, number);
  const int step = query.Step();
  if (step == SQLITE_DONE) {
    return Status::Failure("the production journal " + path_ + " has no coil " +
                           std::to_string(number));
  }
  if (step != SQLITE_ROW) return Failed("reading a coil");
  out = ReadCoil(query, journal_);
  return ReadMarks(out);
}

// One row holds two scalar subqueries. max or min over no rows gives NULL, which leaves 0. For
// example, with coils 3, 5 and 9, number 6 gives earlier 5 and later 9.
Status JournalReader::NeighbourCoils(std::int64_t number, std::int64_t& earlier,
                                     std::int64_t& later) const {
  earlier = later = 0;
  if (!db_) return Failed("reading a coil's neighbours");
  SqliteStatement query(db_,
                        "SELECT (SELECT max(number) FROM coils WHERE number < ?1), "
                        "(SELECT min(number) FROM coils WHERE number > ?1)");
  if (!query.Prepared()) return Failed("reading a coil's neighbours");
  query.Bind(1, number);
  if (query.Step() != SQLITE_ROW) return Failed("reading a coil's neighbours");
  if (!query.IsNull(0)) earlier = query.Int(0);
  if (!query.IsNull(1)) later = query.Int(1);
  return Status::Ok();
}

// Looks up the coil first to get its recipe hash, then reads the .krm bytes stored under that
// hash. Coil checks the connection, so this method needs no check of its own. A hash with no
// recipes row fails, naming both the coil and the hash.
Status JournalReader::Recipe(std::int64_t number, std::vector<std::byte>& krm) const {
  CoilRecord coil;
  if (Status found = Coil(number, coil); !found) return found;
  SqliteStatement query(db_, "SELECT krm FROM recipes WHERE sha256 = ?1");
  if (!query.Prepared()) return Failed("reading a coil's recipe");
  query.Bind(1, coil.recipeSha256);
  const int step = query.Step();
  if (step == SQLITE_DONE) {
    return Status::Failure("the recipe of coil " + std::to_string(number) + " (SHA-256 " +
                           coil.recipeSha256 + ") is missing from " + path_);
  }
  if (step != SQLITE_ROW) return Failed("reading a coil's recipe");
  // The bytes are copied into `krm` before the statement goes out of scope.
  const auto* bytes = static_cast<const std::byte*>(query.Blob(0));
  krm.assign(bytes, bytes + query.Bytes(0));
  return Status::Ok();
}

Status JournalReader::RecipeNames(std::vector<std::string>& out) const {
  out.clear();
  if (!db_) return Failed("reading recipe names");
  SqliteStatement query(db_, "SELECT DISTINCT recipe FROM coils ORDER BY recipe");
  if (!query.Prepared()) return Failed("reading recipe names");
  int step = SQLITE_ROW;
  while ((step = query.Step()) == SQLITE_ROW) out.emplace_back(query.Text(0));
  return step == SQLITE_DONE ? Status::Ok() : Failed("reading recipe names");
}

}  // namespace windrel::journal
