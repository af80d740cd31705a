/*
 * Opens journal.db read-write through the SQLite C API and hands back every query result as rows
 * of text, turning SQLite failures into non-fatal gtest failures rather than exceptions. It also
 * builds the times, millisecond strings, byte vectors and RUN COIL entries that the journal tests
 * post and compare against.
 */
#include "JournalFile.h"

#include <gtest/gtest.h>

namespace windrel::journal::testing {

JournalFile::JournalFile(const std::string& path) {
  // Without SQLITE_OPEN_CREATE, a missing journal fails the test here instead of creating an empty
  // database that every later query would find empty.
  if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    ADD_FAILURE() << "cannot open " << path << ": " << sqlite3_errmsg(db_);
  }
  // The busy timeout is in milliseconds, so a read waits up to five seconds for a lock held by a
  // writer still running in the same test instead of failing at once with SQLITE_BUSY.
  sqlite3_busy_timeout(db_, 5000);
}

JournalFile::~JournalFile() {
  sqlite3_close_v2(db_);
}

Rows JournalFile::Query(const std::string& sql) const {
  Rows rows;
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
    ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db_);
    return rows;
  }
  int rc;
  while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
    std::vector<std::string>& row = rows.emplace_back();
    for (int column = 0; column < sqlite3_column_count(statement); ++column) {
      const auto* text = sqlite3_column_text(statement, column);
      // SQLite gives a null pointer for an SQL NULL, which becomes the text "NULL" so expected
      // rows can spell it out.
      row.emplace_back(text ? reinterpret_cast<const char*>(text) : "NULL");
    }
  }
  if (rc != SQLITE_DONE) ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db_);
  sqlite3_finalize(statement);
  return rows;
}

std::string JournalFile::Value(const std::string& sql) const {
  Rows rows = Query(sql);
  // Value builds on Query, so a failing statement has already failed the test before the empty
  // string comes back.
  return rows.empty() || rows[0].empty() ? std::string() : rows[0][0];
}

Time At(double seconds) {
  using namespace std::chrono;
  const Time day = sys_days(year(2026) / March / 1);
  // The seconds go through duration<double>, so fractions survive: At(0.5) is half a second after
  // the day starts, cut to the clock's tick.
  return day + duration_cast<Clock::duration>(duration<double>(seconds));
}

std::string MillisAt(double seconds) {
  using namespace std::chrono;
  // The value is truncated to whole milliseconds since the epoch, the integer form in which the
  // journal keeps times.
  return std::to_string(duration_cast<milliseconds>(At(seconds).time_since_epoch()).count());
}

std::vector<std::byte> Bytes(std::string_view text) {
  std::vector<std::byte> bytes(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) bytes[i] = static_cast<std::byte>(text[i]);
  return bytes;
}

CoilStarted RunCoil(const std::string& recipe, double seconds, std::string_view krm) {
  CoilStarted coil;
  coil.time = At(seconds);
  coil.recipe = recipe;
  coil.krm = Bytes(krm);
  // Every test coil gets these same settings, which is why the completed-coil test expects 8, 1,
  // 3, 1.25, 100;120;140 and 40.
  coil.numCoils = 8;
  coil.direction = 1;
  coil.layers = 3;
  coil.home = 1.25f;
  coil.tensions = {100, 120, 140};
  coil.rows = 40;
  return coil;
}

}  // namespace windrel::journal::testing
