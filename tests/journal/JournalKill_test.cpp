// A station killed at any moment leaves a journal that opens, with every earlier record whole:
// a child process journals coils as fast as it can and is killed at random points; after each
// kill the journal is opened and checked, then a writer starts on it as the next station would.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "ChildProcess.h"
#include "JournalFile.h"
#include "JournalWriter.h"
#include "KillChildRecipe.h"
#include "Sha256.h"
#include "TempDir.h"

namespace windrel::journal::testing {
namespace {

using windrel::testing::ChildProcess;
using windrel::testing::TempDir;

struct Found {
  int coils = 0;
  int running = 0;
};

// Checks everything a kill may not break; returns what it found.
Found CheckWhole(const std::string& path) {
  Found found;
  JournalFile file(path);
  EXPECT_EQ(file.Value("PRAGMA integrity_check"), "ok");
  // Killed between making the file and setting up its tables: all or none of them are there.
  const std::string tables = file.Value(
      "SELECT count(*) FROM sqlite_master WHERE type = 'table'"
      " AND name IN ('recipes', 'coils', 'marks', 'events')");
  if (tables == "0") return found;
  EXPECT_EQ(tables, "4");

  std::vector<std::string> hashes(KILL_CHILD_RECIPES);
  for (int recipe = 0; recipe < KILL_CHILD_RECIPES; ++recipe) {
    hashes[recipe] = Sha256Hex(KillChildKrm(recipe));
  }
  const Rows coils = file.Query(
      "SELECT number, recipe, recipe_sha256, outcome, started, ended, num_coils, layers, home,"
      " tensions, rows, rows_streamed, link_faults,"
      " (SELECT count(*) FROM marks WHERE marks.coil = coils.number),"
      " (SELECT krm FROM recipes WHERE sha256 = recipe_sha256) IS NOT NULL"
      " FROM coils ORDER BY number");
  for (const auto& coil : coils) {
    SCOPED_TRACE("coil " + coil[0] + " (" + coil[3] + ")");
    ++found.coils;
    const std::string& outcome = coil[3];
    const int recipe = coil[1].back() - '0';
    if (recipe < 0 || recipe >= KILL_CHILD_RECIPES) {
      ADD_FAILURE() << "no recipe of the child: " << coil[1];
      continue;
    }
    EXPECT_EQ(coil[1], KillChildRecipeName(recipe));
    EXPECT_EQ(coil[2], hashes[recipe]);
    EXPECT_EQ(coil[14], "1") << "the recipe's bytes are missing";
    EXPECT_EQ((std::vector<std::string>(coil.begin() + 6, coil.begin() + 11)),
              (std::vector<std::string>{"8", "3", "1.5", "100;110;120",
                                        std::to_string(KILL_CHILD_ROWS)}));
    EXPECT_TRUE(outcome == "running" || outcome == "completed" || outcome == "abandoned" ||
                outcome == "interrupted");
    EXPECT_EQ(coil[5] == "NULL", outcome == "running");
    if (coil[5] != "NULL") {
      EXPECT_GE(std::stoll(coil[5]), std::stoll(coil[4]));
    }
    if (outcome == "running") ++found.running;
    // Whatever the child posted before a coil's end is on disk when its end is.
    if (outcome == "completed" || outcome == "abandoned") {
      EXPECT_EQ(coil[11], std::to_string(KILL_CHILD_ROWS));
      EXPECT_EQ(coil[12], std::to_string(KILL_CHILD_FAULTS));
      EXPECT_EQ(coil[13], "1");
    }
  }
  EXPECT_LE(found.running, 1);
  EXPECT_EQ(file.Value("SELECT count(*) FROM events WHERE coil IS NOT NULL"
                       " AND coil NOT IN (SELECT number FROM coils)"),
            "0");
  return found;
}

TEST(JournalKillTest, KilledAtAnyMomentTheJournalOpensWithEveryRecordWhole) {
  TempDir dir;
  const std::string path = dir.File("journal.db");
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> delay(3, 200);

  int coils = 0;
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    ChildProcess child;
    std::string error;
    ASSERT_TRUE(child.Start({JOURNAL_KILL_CHILD, path}, &error)) << error;
    std::this_thread::sleep_for(std::chrono::milliseconds(delay(random)));
    child.Stop(SIGKILL);
    if (!std::filesystem::exists(path)) continue;  // killed before it made the file

    const Found found = CheckWhole(path);
    coils = found.coils;
    // The next station's start: a coil left running is interrupted and the recovery journaled.
    std::vector<std::string> told;
    {
      WriterOptions options;
      options.path = path;
      options.tell = [&](const std::string& line) { told.push_back(line); };
      JournalWriter writer(options);
    }
    EXPECT_EQ(told, std::vector<std::string>{});
    JournalFile file(path);
    EXPECT_EQ(file.Value("SELECT count(*) FROM coils WHERE outcome = 'running'"), "0");
    if (found.running > 0) {
      const std::string newest = file.Value("SELECT max(number) FROM coils");
      EXPECT_EQ(file.Value("SELECT outcome FROM coils WHERE number = " + newest), "interrupted");
      EXPECT_EQ(file.Value("SELECT count(*) FROM events WHERE kind = 'station' AND text LIKE"
                           " '%not closed properly%(coil " +
                           newest + " marked interrupted)'"),
                "1");
    }
  }
  // The child got far enough to wind coils; otherwise the kills proved nothing.
  EXPECT_GT(coils, 0);
}

}  // namespace
}  // namespace windrel::journal::testing
