// A prepared statement that finalizes itself; used by the settings store and the journal.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <string_view>

namespace windrel::detail {

// Owns one prepared statement for its whole lifetime; copying is deleted so that finalize runs
// once.
class SqliteStatement {
 public:
  SqliteStatement(sqlite3* db, const char* sql) {
    // A failed prepare is kept in rc_ and may leave stmt_ null, so Prepared must be checked before
    // binding or stepping.
    rc_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr);
  }
  ~SqliteStatement() { sqlite3_finalize(stmt_); }
  SqliteStatement(const SqliteStatement&) = delete;
  SqliteStatement& operator=(const SqliteStatement&) = delete;

  bool Prepared() const { return rc_ == SQLITE_OK && stmt_ != nullptr; }

  void Bind(int index, std::int64_t value) { sqlite3_bind_int64(stmt_, index, value); }
  void Bind(int index, double value) { sqlite3_bind_double(stmt_, index, value); }
  void BindNull(int index) { sqlite3_bind_null(stmt_, index); }
  void Bind(int index, std::string_view text) {
    // With SQLITE_TRANSIENT, SQLite copies the text, so the view need not outlive the call; the
    // explicit length means no NUL is needed.
    sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  }
  // A zero-length blob must not become NULL, which a null pointer would give.
  void BindBlob(int index, const void* data, std::size_t size) {
    if (size == 0) {
      sqlite3_bind_zeroblob(stmt_, index, 0);
    } else {
      sqlite3_bind_blob(stmt_, index, data, static_cast<int>(size), SQLITE_TRANSIENT);
    }
  }

  // SQLITE_ROW, SQLITE_DONE or an error code.
  int Step() { return sqlite3_step(stmt_); }

  std::int64_t Int(int column) const { return sqlite3_column_int64(stmt_, column); }
  double Double(int column) const { return sqlite3_column_double(stmt_, column); }
  bool IsNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }
  // A NULL column gives a null pointer, returned here as an empty view; any view is valid only
  // until the next step or column conversion.
  std::string_view Text(int column) const {
    const auto* text = sqlite3_column_text(stmt_, column);
    return text ? std::string_view(reinterpret_cast<const char*>(text),
                                   static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)))
                : std::string_view();
  }
  const void* Blob(int column) const { return sqlite3_column_blob(stmt_, column); }
  std::size_t Bytes(int column) const {
    return static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column));
  }

 private:
  sqlite3_stmt* stmt_ = nullptr;
  int rc_ = SQLITE_ERROR;
};

}  // namespace windrel::detail
