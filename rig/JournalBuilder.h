// A production journal made by hand for tests and benchmarks: the tables of journal.db filled
// straight from records, without the station's writer, so that a reader's test does not depend
// on the writer and a benchmark can make a million events in one transaction.
#pragma once

#include <cstdint>
#include <string>

#include "JournalReader.h"
#include "Status.h"

struct sqlite3;
struct sqlite3_stmt;

namespace windrel::rig {

class JournalBuilder {
 public:
  JournalBuilder() = default;
  ~JournalBuilder();
  JournalBuilder(const JournalBuilder&) = delete;
  JournalBuilder& operator=(const JournalBuilder&) = delete;

  // Creates the file with the journal's tables (or opens one that has them).
  Status Create(const std::string& path);

  // Everything added between them is one transaction.
  Status Begin();
  Status Commit();

  // Adds the coil with its marks; a number of 0 takes the next one, and `number` is set to the
  // number it got.
  Status AddCoil(const journal::CoilRecord& coil, std::int64_t* number = nullptr);
  // Adds the event; an id of 0 takes the next one.
  Status AddEvent(const journal::EventRecord& event);
  Status AddRecipe(const std::string& sha256, const std::string& krm);

  void Close();

 private:
  Status Exec(const char* sql);
  Status Failed(const char* doing) const;

  sqlite3* db_ = nullptr;
  sqlite3_stmt* coil_ = nullptr;
  sqlite3_stmt* mark_ = nullptr;
  sqlite3_stmt* event_ = nullptr;
  sqlite3_stmt* recipe_ = nullptr;
};

}  // namespace windrel::rig
