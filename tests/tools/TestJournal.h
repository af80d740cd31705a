// A production journal made with plain SQLite from the journal's own tables, so that the tests
// of its readers decide every record and depend on no writer.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace windrel::testing {

// Milliseconds since the epoch, UTC, as journal.db keeps times.
std::int64_t UtcMilliseconds(int year, unsigned month, unsigned day, int hour = 0, int minute = 0,
                             int second = 0);

// The identity of every journal a TestJournal makes.
inline constexpr const char* TEST_JOURNAL_ID = "0f8fad5b-d9cb-469f-a165-70867728950e";

// The empty braces let a designated initializer leave members out without a warning.
struct TestCoil {
  std::string recipe = "Solenoid";
  std::string sha256 = "aa";
  std::string outcome = "completed";
  std::int64_t started = 0;
  std::optional<std::int64_t> ended{};
  int rows = 12;
  int rowsStreamed = 12;
  int rowsSentAgain = 0;
  int rowsStale = 0;
  int linkFaults = 0;
  std::string driveErrors{};
  std::string tensions = "40;35";
  double home = 1.5;
};

struct TestEvent {
  std::int64_t time = 0;
  std::int64_t lastTime = 0;  // 0: the same as time
  std::int64_t count = 1;
  std::string kind = "station";
  std::optional<std::int64_t> coil{};
  std::string text{};
  std::int64_t code = 0;
};

class TestJournal {
 public:
  // Makes the file with the journal's tables and TEST_JOURNAL_ID as its identity; a failure
  // fails the test that made it.
  explicit TestJournal(const std::string& path);
  ~TestJournal();
  TestJournal(const TestJournal&) = delete;
  TestJournal& operator=(const TestJournal&) = delete;

  void AddRecipe(const std::string& sha256, const std::vector<std::uint8_t>& krm);
  // The coil's number, as the journal gave it.
  std::int64_t AddCoil(const TestCoil& coil);
  void AddMark(std::int64_t coil, std::int64_t time, const std::string& kind);
  std::int64_t AddEvent(const TestEvent& event);
  // The journal's version, as a station of that version sets it.
  void SetVersion(int version) { Exec(("PRAGMA user_version=" + std::to_string(version)).c_str()); }
  void Begin() { Exec("BEGIN"); }
  void Commit() { Exec("COMMIT"); }

 private:
  void Exec(const char* sql);

  sqlite3* db_ = nullptr;
};

}  // namespace windrel::testing
