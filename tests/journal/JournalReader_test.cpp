// The reader over a journal made by hand: what each filter selects, paging newest first, a
// coil's steps and recipe, and the reasons it gives for what it cannot read.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "JournalReader.h"
#include "JournalSchema.h"
#include "JournalTime.h"

namespace windrel::journal {
namespace {

// 2026-03-01T00:00:00Z and one hour.
constexpr std::int64_t MARCH_FIRST = 1772323200000;
constexpr std::int64_t HOUR = 3600000;

class ReaderFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() /
              ("journal-reader-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    path_ = (folder_ / "journal.db").string();
    ASSERT_EQ(sqlite3_open(path_.c_str(), &db_), SQLITE_OK);
    // A made-up journal needs no syncing to disk.
    Exec("PRAGMA synchronous=OFF");
    Exec(SCHEMA_SQL);
    Exec("BEGIN");
    Exec("INSERT INTO recipes VALUES('aa', x'01020304'), ('bb', x'0506')");
    // Five coils, an hour apart, the second a recipe name that needs quoting in SQL.
    AddCoil("Solenoid", "aa", "completed", 0);
    AddCoil("It's, \"odd\"", "bb", "abandoned", 1);
    AddCoil("Solenoid", "aa", "interrupted", 2);
    AddCoil("Bobbin", "bb", "completed", 3);
    AddCoil("Solenoid", "aa", "running", 4);
    Exec("INSERT INTO marks VALUES(1, " + std::to_string(MARCH_FIRST + 60000) + ", 'cycle_start')");
    Exec("INSERT INTO marks VALUES(1, " + std::to_string(MARCH_FIRST + 120000) + ", 'stop')");
    Exec("INSERT INTO marks VALUES(1, " + std::to_string(MARCH_FIRST + 180000) + ", 'resume')");
    for (int i = 0; i < 6; ++i) {
      const std::string coil = i < 3 ? "1" : "NULL";
      const char* kind = i % 2 ? "link" : "command";
      const std::string time = std::to_string(MARCH_FIRST + i * HOUR);
      Exec("INSERT INTO events(time, last_time, count, kind, coil, text, code) VALUES(" + time +
           ", " + time + ", " + std::to_string(i + 1) + ", '" + kind + "', " + coil + ", 'event " +
           std::to_string(i) + "', 0)");
    }
    Exec("COMMIT");
    sqlite3_close(db_);
    db_ = nullptr;
    ASSERT_TRUE(reader_.Open(path_).IsOk());
  }
  void TearDown() override {
    sqlite3_close(db_);
    std::filesystem::remove_all(folder_);
  }

  void Exec(const std::string& sql) {
    char* error = nullptr;
    ASSERT_EQ(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
        << (error ? error : "") << " in " << sql;
  }
  void AddCoil(const std::string& recipe, const char* sha, const char* outcome, int hours) {
    sqlite3_stmt* insert = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db_,
                                 "INSERT INTO coils(recipe, recipe_sha256, outcome, started, "
                                 "ended, tensions, rows, drive_errors) "
                                 "VALUES(?1, ?2, ?3, ?4, ?5, '10;20', 12, '3;7')",
                                 -1, &insert, nullptr),
              SQLITE_OK);
    sqlite3_bind_text(insert, 1, recipe.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 2, sha, -1, SQLITE_STATIC);
    sqlite3_bind_text(insert, 3, outcome, -1, SQLITE_STATIC);
    sqlite3_bind_int64(insert, 4, MARCH_FIRST + hours * HOUR);
    if (std::string(outcome) == "running") {
      sqlite3_bind_null(insert, 5);
    } else {
      sqlite3_bind_int64(insert, 5, MARCH_FIRST + hours * HOUR + 1000);
    }
    ASSERT_EQ(sqlite3_step(insert), SQLITE_DONE);
    sqlite3_finalize(insert);
  }

  std::vector<std::int64_t> CoilNumbers(const CoilFilter& filter) {
    std::vector<CoilRecord> coils;
    EXPECT_TRUE(reader_.Coils(filter, 0, 100, coils).IsOk());
    std::vector<std::int64_t> numbers;
    for (const auto& coil : coils) numbers.push_back(coil.number);
    std::int64_t count = -1;
    EXPECT_TRUE(reader_.CountCoils(filter, count).IsOk());
    EXPECT_EQ(count, static_cast<std::int64_t>(numbers.size()));
    return numbers;
  }

  std::filesystem::path folder_;
  std::string path_;
  sqlite3* db_ = nullptr;
  JournalReader reader_;
};

Time At(int hours) {
  return FromStoredTime(MARCH_FIRST + hours * HOUR);
}

TEST_F(ReaderFixture, EachCoilFilterSelectsItsCoilsNewestFirst) {
  struct Case {
    const char* what;
    CoilFilter filter;
    std::vector<std::int64_t> numbers;
  };
  const std::vector<Case> cases = {
      {"no filter", {}, {5, 4, 3, 2, 1}},
      {"since, inclusive", {At(2), std::nullopt, "", std::nullopt}, {5, 4, 3}},
      {"until, exclusive", {std::nullopt, At(2), "", std::nullopt}, {2, 1}},
      {"a window", {At(1), At(3), "", std::nullopt}, {3, 2}},
      {"recipe", {std::nullopt, std::nullopt, "Solenoid", std::nullopt}, {5, 3, 1}},
      {"a recipe name with a quote",
       {std::nullopt, std::nullopt, "It's, \"odd\"", std::nullopt},
       {2}},
      {"an unknown recipe", {std::nullopt, std::nullopt, "x' OR '1'='1", std::nullopt}, {}},
      {"outcome", {std::nullopt, std::nullopt, "", Outcome::Completed}, {4, 1}},
      {"recipe and outcome", {std::nullopt, std::nullopt, "Solenoid", Outcome::Running}, {5}},
  };
  for (const Case& each : cases) {
    EXPECT_EQ(CoilNumbers(each.filter), each.numbers) << each.what;
  }
}

TEST_F(ReaderFixture, PagesFollowOneAnotherWithoutGapOrRepeat) {
  std::vector<std::int64_t> seen;
  std::int64_t below = 0;
  std::vector<CoilRecord> page;
  do {
    ASSERT_TRUE(reader_.Coils({}, below, 2, page).IsOk());
    for (const auto& coil : page) seen.push_back(coil.number);
    if (!page.empty()) below = page.back().number;
  } while (!page.empty());
  EXPECT_EQ(seen, (std::vector<std::int64_t>{5, 4, 3, 2, 1}));
}

TEST_F(ReaderFixture, ACoilCarriesItsFieldsAndCycleSteps) {
  CoilRecord coil;
  ASSERT_TRUE(reader_.Coil(1, coil).IsOk());
  EXPECT_EQ(coil.recipe, "Solenoid");
  EXPECT_EQ(coil.outcome, Outcome::Completed);
  EXPECT_EQ(coil.started, At(0));
  ASSERT_TRUE(coil.ended.has_value());
  EXPECT_EQ(ToStoredTime(*coil.ended), MARCH_FIRST + 1000);
  EXPECT_EQ(coil.tensions, (std::vector<std::int32_t>{10, 20}));
  EXPECT_EQ(coil.driveErrors, (std::vector<std::int64_t>{3, 7}));
  ASSERT_EQ(coil.marks.size(), 3u);
  EXPECT_EQ(coil.marks[0].kind, CoilMarkKind::CycleStart);
  EXPECT_EQ(coil.marks[1].kind, CoilMarkKind::Stop);
  EXPECT_EQ(coil.marks[2].kind, CoilMarkKind::Resume);

  ASSERT_TRUE(reader_.Coil(5, coil).IsOk());
  EXPECT_FALSE(coil.ended.has_value());
  EXPECT_TRUE(coil.marks.empty());
}

TEST_F(ReaderFixture, ARecipeIsTheStoredBytesOfItsHash) {
  std::vector<std::byte> krm;
  ASSERT_TRUE(reader_.Recipe(2, krm).IsOk());
  EXPECT_EQ(krm, (std::vector<std::byte>{std::byte{5}, std::byte{6}}));
  std::vector<std::string> names;
  ASSERT_TRUE(reader_.RecipeNames(names).IsOk());
  EXPECT_EQ(names, (std::vector<std::string>{"Bobbin", "It's, \"odd\"", "Solenoid"}));
}

TEST_F(ReaderFixture, EventFiltersAndBursts) {
  std::vector<EventRecord> events;
  ASSERT_TRUE(reader_.Events({}, 0, 100, events).IsOk());
  ASSERT_EQ(events.size(), 6u);
  EXPECT_EQ(events.front().text, "event 5");
  EXPECT_EQ(events.front().count, 6);
  EXPECT_FALSE(events.front().coil.has_value());

  ASSERT_TRUE(
      reader_.Events({std::nullopt, std::nullopt, EventKind::Link, 1}, 0, 100, events).IsOk());
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].text, "event 1");
  EXPECT_EQ(events[0].kind, EventKind::Link);

  std::int64_t count = 0;
  ASSERT_TRUE(reader_.CountEvents({At(1), At(4), std::nullopt, std::nullopt}, count).IsOk());
  EXPECT_EQ(count, 3);
  ASSERT_TRUE(reader_.Events({}, 3, 100, events).IsOk());
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].id, 2);
}

TEST_F(ReaderFixture, WhatCannotBeReadIsSaidWithItsReason) {
  CoilRecord coil;
  const Status missingCoil = reader_.Coil(42, coil);
  EXPECT_NE(missingCoil.Reason().find("no coil 42"), std::string::npos) << missingCoil.Reason();

  JournalReader absent;
  const Status missing = absent.Open((folder_ / "none.db").string());
  EXPECT_NE(missing.Reason().find("no production journal at"), std::string::npos);
  std::vector<CoilRecord> coils;
  EXPECT_FALSE(absent.Coils({}, 0, 10, coils).IsOk());

  const auto garbage = folder_ / "garbage.db";
  std::ofstream(garbage) << "this is not a database at all, but it is long enough to look like one";
  JournalReader wrong;
  EXPECT_NE(wrong.Open(garbage.string()).Reason().find("is not a production journal"),
            std::string::npos);

  // A database the writer has made and not yet given its tables, as a reader that looks early
  // finds it; looked at again and again, it must leave no connection open (LeakSanitizer).
  const auto bare = folder_ / "bare.db";
  sqlite3* made = nullptr;
  ASSERT_EQ(sqlite3_open((bare).c_str(), &made), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(made, "CREATE TABLE other(x)", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(made);
  JournalReader early;
  for (int look = 0; look < 3; ++look) {
    EXPECT_NE(early.Open(bare.string()).Reason().find("is not a production journal"),
              std::string::npos);
  }
}

}  // namespace
}  // namespace windrel::journal
