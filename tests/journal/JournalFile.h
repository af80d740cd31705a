// journal.db read back with plain SQL, as a tool outside the station would read it, and the
// small makings of entries the journal tests post.
#pragma once

#include <sqlite3.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "JournalEntry.h"

namespace windrel::journal::testing {

using Rows = std::vector<std::vector<std::string>>;

class JournalFile {
 public:
  // Fails the test when the file cannot be opened.
  explicit JournalFile(const std::string& path);
  ~JournalFile();
  JournalFile(const JournalFile&) = delete;
  JournalFile& operator=(const JournalFile&) = delete;

  // Every row of `sql`, each column as text ("NULL" for none); a failing query fails the test.
  Rows Query(const std::string& sql) const;
  // The first column of the first row; "" when there is none.
  std::string Value(const std::string& sql) const;
  sqlite3* Db() const { return db_; }

 private:
  sqlite3* db_ = nullptr;
};

// A day to wind on: 1 March 2026, 00:00 UTC, and the time `seconds` after it.
Time At(double seconds);
// The milliseconds journal.db keeps for At(seconds), as text.
std::string MillisAt(double seconds);

std::vector<std::byte> Bytes(std::string_view text);

// A RUN COIL of `recipe` at At(seconds) whose .krm bytes are `krm`.
CoilStarted RunCoil(const std::string& recipe, double seconds, std::string_view krm = "rows");

}  // namespace windrel::journal::testing
