/*
 * Builds journal databases for reader tests with plain SQLite calls. The constructor opens the
 * file, turns off syncing, runs the journal's schema and inserts the fixed identity row. Each Add
 * method then prepares a one-shot Statement, binds the fields of a TestCoil, TestEvent, mark or
 * recipe, and runs it. Statement reports SQLite errors as gtest expectation failures instead of
 * throwing, and Run returns the new rowid. Begin and Commit go through the same Exec, so a test
 * can group many inserts in one transaction.
 */
#include "TestJournal.h"

#include <gtest/gtest.h>

#include <chrono>

#include "JournalSchema.h"

namespace windrel::testing {

namespace {

// A statement that finalizes itself and fails the test when it does not run.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) : db_(db) {
    // A failed prepare is only recorded with EXPECT_EQ, so the test goes on, and the failure text
    // from sqlite3_errmsg names the SQL problem.
    EXPECT_EQ(sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  }
  // sqlite3_finalize accepts a null statement, so a Statement whose prepare failed is still
  // destroyed without error.
  ~Statement() { sqlite3_finalize(stmt_); }
  // Copies are deleted because two copies would finalize the same handle twice.
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  Statement& Bind(int index, const std::string& text) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so a temporary such as
    // std::string(TEST_JOURNAL_ID) may die before Run. The explicit length keeps any embedded null
    // characters.
    sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    return *this;
  }
  Statement& Bind(int index, std::int64_t number) {
    sqlite3_bind_int64(stmt_, index, number);
    return *this;
  }
  Statement& Bind(int index, double number) {
    sqlite3_bind_double(stmt_, index, number);
    return *this;
  }
  // An empty optional binds SQL NULL, for example a coil with no ended time or an event with no
  // coil.
  Statement& Bind(int index, const std::optional<std::int64_t>& number) {
    if (number) return Bind(index, *number);
    sqlite3_bind_null(stmt_, index);
    return *this;
  }
  // An empty blob must stay a blob: a null pointer would bind NULL.
  Statement& BindBlob(int index, const std::vector<std::uint8_t>& bytes) {
    if (bytes.empty()) {
      sqlite3_bind_zeroblob(stmt_, index, 0);
      return *this;
    }
    sqlite3_bind_blob(stmt_, index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
    return *this;
  }
  // The new row's id.
  std::int64_t Run() {
    // Every statement here is an INSERT, which finishes in one step with SQLITE_DONE. If it fails,
    // the failure is recorded, and sqlite3_last_insert_rowid still returns the rowid of the
    // connection's last successful insert.
    EXPECT_EQ(sqlite3_step(stmt_), SQLITE_DONE) << sqlite3_errmsg(db_);
    return sqlite3_last_insert_rowid(db_);
  }

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

}  // namespace

// Turns the calendar date into sys_days, which counts days since 1970-01-01, then adds the time of
// day. For example, 1970-01-02 00:00:01 gives 86400000 + 1000 = 87400000.
std::int64_t UtcMilliseconds(int year, unsigned month, unsigned day, int hour, int minute,
                             int second) {
  using namespace std::chrono;
  const sys_days date{
      year_month_day{std::chrono::year(year), std::chrono::month(month), std::chrono::day(day)}};
  return duration_cast<milliseconds>(date.time_since_epoch() + hours(hour) + minutes(minute) +
                                     seconds(second))
      .count();
}

TestJournal::TestJournal(const std::string& path) {
  // As with Statement, a failed open is only an expectation, so the steps below still run and
  // report their own errors.
  EXPECT_EQ(sqlite3_open(path.c_str(), &db_), SQLITE_OK) << path;
  // A made-up journal needs no syncing to disk.
  Exec("PRAGMA synchronous=OFF");
  // sqlite3_exec runs every statement in the schema text in order, which a single prepare would
  // not do.
  Exec(journal::SCHEMA_SQL);
  // INSERT OR IGNORE skips the row, rather than failing, when it conflicts with an identity row
  // already in the file.
  Statement(db_, "INSERT OR IGNORE INTO identity(one, journal) VALUES(1, ?1)")
      .Bind(1, std::string(TEST_JOURNAL_ID))
      .Run();
}

TestJournal::~TestJournal() {
  // Each Statement is a temporary finalized at the end of its full-expression, so no prepared
  // statement is left open when the connection closes.
  sqlite3_close(db_);
}

void TestJournal::Exec(const char* sql) {
  // sqlite3_exec allocates error text only on failure, and sqlite3_free(nullptr) does nothing, so
  // the free below is unconditional. The failure message also quotes the SQL.
  char* error = nullptr;
  EXPECT_EQ(sqlite3_exec(db_, sql, nullptr, nullptr, &error), SQLITE_OK)
      << (error ? error : "") << " in " << sql;
  sqlite3_free(error);
}

// BindBlob makes an empty krm a zero-length blob rather than NULL.
void TestJournal::AddRecipe(const std::string& sha256, const std::vector<std::uint8_t>& krm) {
  Statement(db_, "INSERT INTO recipes(sha256, krm) VALUES(?1, ?2)")
      .Bind(1, sha256)
      .BindBlob(2, krm)
      .Run();
}

// The literals 2, 1 and 12 fill num_coils, direction and layers for every coil. The int counters
// are wrapped in std::int64_t{...} because a plain int converts equally well to the int64 and
// double overloads, which would make the call ambiguous.
std::int64_t TestJournal::AddCoil(const TestCoil& coil) {
  return Statement(db_,
                   "INSERT INTO coils(recipe, recipe_sha256, outcome, started, ended, num_coils, "
                   "direction, layers, home, tensions, rows, rows_streamed, rows_sent_again, "
                   "rows_stale, link_faults, drive_errors) "
                   "VALUES(?1, ?2, ?3, ?4, ?5, 2, 1, 12, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13)")
      .Bind(1, coil.recipe)
      .Bind(2, coil.sha256)
      .Bind(3, coil.outcome)
      .Bind(4, coil.started)
      .Bind(5, coil.ended)
      .Bind(6, coil.home)
      .Bind(7, coil.tensions)
      .Bind(8, std::int64_t{coil.rows})
      .Bind(9, std::int64_t{coil.rowsStreamed})
      .Bind(10, std::int64_t{coil.rowsSentAgain})
      .Bind(11, std::int64_t{coil.rowsStale})
      .Bind(12, std::int64_t{coil.linkFaults})
      .Bind(13, coil.driveErrors)
      .Run();
}

void TestJournal::AddMark(std::int64_t coil, std::int64_t time, const std::string& kind) {
  Statement(db_, "INSERT INTO marks(coil, time, kind) VALUES(?1, ?2, ?3)")
      .Bind(1, coil)
      .Bind(2, time)
      .Bind(3, kind)
      .Run();
}

// A zero lastTime stores time again, so time 5000 with lastTime 0 gives last_time 5000.
std::int64_t TestJournal::AddEvent(const TestEvent& event) {
  return Statement(db_,
                   "INSERT INTO events(time, last_time, count, kind, coil, text, code) "
                   "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7)")
      .Bind(1, event.time)
      .Bind(2, event.lastTime ? event.lastTime : event.time)
      .Bind(3, event.count)
      .Bind(4, event.kind)
      .Bind(5, event.coil)
      .Bind(6, event.text)
      .Bind(7, event.code)
      .Run();
}

}  // namespace windrel::testing
