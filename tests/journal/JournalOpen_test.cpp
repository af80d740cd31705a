// Opening the journal: a station that died is found out and its coil marked interrupted; a
// file that cannot be read is moved aside, kept, and a new journal started.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "JournalFixture.h"
#include "JournalIdentity.h"
#include "JournalSchema.h"

namespace windrel::journal::testing {
namespace {

using windrel::testing::ReadBytes;
using windrel::testing::WriteBytes;

namespace fs = std::filesystem;

const char* const RECOVERED = "not closed properly";

using RecoveryTest = JournalTest;

struct LeftRunningCase {
  const char* name;
  std::vector<Entry> entries;  // after RUN COIL at 10 s
  double ended;                // the newest time journaled for the coil
};

void PrintTo(const LeftRunningCase& row, std::ostream* out) {
  *out << row.name;
}

class LeftRunningTest : public JournalTest,
                        public ::testing::WithParamInterface<LeftRunningCase> {};

TEST_P(LeftRunningTest, IsInterruptedAtTheNextStartAndTheRecoveryJournaled) {
  {
    auto writer = Writer();
    writer->Post(RunCoil("A", 10));
    for (const Entry& entry : GetParam().entries) writer->Post(entry);
  }  // the station dies: no close is posted
  nowSeconds = 1000;
  Writer().reset();

  JournalFile file = File();
  EXPECT_EQ(file.Query("SELECT outcome, ended FROM coils"),
            (Rows{{"interrupted", MillisAt(GetParam().ended)}}));
  Rows station = file.Query(
      "SELECT time, text, coil FROM events WHERE kind = 'station'"
      " ORDER BY id");
  ASSERT_EQ(station.size(), 3u);
  EXPECT_EQ(station[0][1], STATION_STARTED_TEXT);
  EXPECT_EQ(station[1][0], MillisAt(1000));
  EXPECT_NE(station[1][1].find(RECOVERED), std::string::npos) << station[1][1];
  EXPECT_NE(station[1][1].find("coil 1 "), std::string::npos) << station[1][1];
  EXPECT_EQ(station[1][2], "NULL");
  EXPECT_EQ(station[2], (std::vector<std::string>{MillisAt(1000), STATION_STARTED_TEXT, "NULL"}));
}

INSTANTIATE_TEST_SUITE_P(
    NewestTime, LeftRunningTest,
    ::testing::Values(LeftRunningCase{"ItsStart", {}, 10},
                      LeftRunningCase{"ItsLastMark",
                                      {CoilMark{At(20), CoilMarkKind::CycleStart},
                                       Event{At(25), EventKind::Command, "Stop"},
                                       CoilMark{At(30), CoilMarkKind::Stop}},
                                      30},
                      // A burst's last time, not its first.
                      LeftRunningCase{"ItsLastEvent",
                                      {CoilMark{At(20), CoilMarkKind::CycleStart},
                                       Event{At(40), EventKind::Link, "no reply", 1},
                                       Event{At(45), EventKind::Link, "no reply", 1}},
                                      45},
                      // The live values of a coil that winds on after its last command: a coil
                      // killed half a minute on is not a coil of 10 seconds.
                      LeftRunningCase{
                          "ItsLastSample",
                          {CoilMark{At(20), CoilMarkKind::CycleStart},
                           Event{At(25), EventKind::Link, "no reply", 1}, Sample{At(26), 10.0f},
                           Sample{At(38.5), 12.0f}, Sample{At(50), 12.5f}},
                          50}),
    [](const auto& c) { return std::string(c.param.name); });

TEST_F(RecoveryTest, ClosedStationStartsWithoutRecovery) {
  {
    auto writer = Writer();
    writer->Post(RunCoil("A", 10));
    writer->Post(CoilEnded{At(20), Outcome::Completed});
    writer->Post(Event{At(30), EventKind::Station, STATION_CLOSED_TEXT});
  }
  Writer().reset();
  EXPECT_EQ(File().Query("SELECT text FROM events WHERE kind = 'station' ORDER BY id"),
            (Rows{{STATION_STARTED_TEXT}, {STATION_CLOSED_TEXT}, {STATION_STARTED_TEXT}}));
}

TEST_F(RecoveryTest, StationThatDiedWithoutACoilIsRecoveredToo) {
  Writer().reset();
  Writer().reset();
  Rows station = File().Query("SELECT text FROM events WHERE kind = 'station' ORDER BY id");
  ASSERT_EQ(station.size(), 3u);
  EXPECT_NE(station[1][0].find(RECOVERED), std::string::npos) << station[1][0];
  EXPECT_EQ(station[1][0].find("coil"), std::string::npos) << station[1][0];
}

TEST_F(RecoveryTest, MissingFolderIsMade) {
  path = dir.File("state/krm-windrel/journal.db");
  {
    auto writer = Writer();
    writer->Post(RunCoil("A", 10));
  }
  EXPECT_EQ(File().Value("SELECT recipe FROM coils"), "A");
  EXPECT_EQ(told.Lines(), std::vector<std::string>{});
}

// Ways a journal.db can be beyond reading, each made by a function of the test's folder.
struct UnreadableCase {
  const char* name;
  void (*make)(JournalTest& test, const std::string& path);
};

void PrintTo(const UnreadableCase& row, std::ostream* out) {
  *out << row.name;
}

class UnreadableJournalTest : public JournalTest,
                              public ::testing::WithParamInterface<UnreadableCase> {
 protected:
  // The files of the folder whose names start with "journal.db.broken-".
  std::vector<std::string> Broken() const {
    std::vector<std::string> names;
    for (const std::string& name : dir.Entries()) {
      if (name.rfind("journal.db.broken-", 0) == 0) names.push_back(name);
    }
    return names;
  }
};

void WriteGarbage(JournalTest&, const std::string& path) {
  std::vector<std::uint8_t> bytes(8192);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
  WriteBytes(path, bytes);
  WriteBytes(path + "-wal", {1, 2, 3});
}

void Truncate(JournalTest& test, const std::string& path) {
  {
    JournalWriter writer(test.OptionsFor(path));
    for (int i = 0; i < 3000; ++i) {
      writer.Post(Event{At(i), EventKind::Message, "message " + std::to_string(i)});
    }
  }
  ASSERT_FALSE(fs::exists(path + "-wal"));
  fs::resize_file(path, fs::file_size(path) / 2);
}

void SetVersion(const std::string& path, int version) {
  JournalFile file(path);
  file.Query("PRAGMA user_version=" + std::to_string(version));
}

void MakeNewer(JournalTest& test, const std::string& path) {
  JournalWriter(test.OptionsFor(path)).Flush();
  SetVersion(path, SCHEMA_VERSION + 1);
}

void MakeForeignTables(JournalTest&, const std::string& path) {
  WriteBytes(path, {});
  JournalFile file(path);
  file.Query("CREATE TABLE coils(number INTEGER PRIMARY KEY, wire TEXT)");
  file.Query("INSERT INTO coils(wire) VALUES('copper')");
}

// Tables under the journal's names that every index fits, but that lack a column the writer
// writes.
void MakeMissingColumns(JournalTest&, const std::string& path) {
  WriteBytes(path, {});
  JournalFile file(path);
  file.Query("CREATE TABLE events(id INTEGER PRIMARY KEY, time INTEGER, kind TEXT, coil INTEGER)");
}

TEST_P(UnreadableJournalTest, IsMovedAsideKeptToldOnceAndANewOneStarted) {
  GetParam().make(*this, path);
  told.Clear();
  const std::vector<std::uint8_t> before = ReadBytes(path);
  ASSERT_FALSE(before.empty());
  const std::vector<std::uint8_t> logBefore = ReadBytes(path + "-wal");
  nowSeconds = 1000;
  {
    auto writer = Writer();
    writer->Post(RunCoil("A", 1010));
    writer->Flush();
  }

  // The file as it was, with its log when it had one; SQLite's index of the log may come along.
  std::vector<std::string> broken = Broken();
  ASSERT_FALSE(broken.empty());
  const std::string moved = broken[0];
  EXPECT_TRUE(std::regex_match(moved, std::regex(R"(journal\.db\.broken-\d{8}-\d{6})"))) << moved;
  for (const std::string& name : broken) {
    EXPECT_TRUE(name == moved || name == moved + "-wal" || name == moved + "-shm") << name;
  }
  EXPECT_EQ(ReadBytes(dir.File(moved)), before);
  if (!logBefore.empty()) {
    EXPECT_EQ(ReadBytes(dir.File(moved + "-wal")), logBefore);
  }

  const std::vector<std::string> lines = told.Lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find(path + " "), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find(dir.File(moved)), std::string::npos) << lines[0];

  JournalFile file = File();
  EXPECT_EQ(file.Value("PRAGMA integrity_check"), "ok");
  EXPECT_EQ(file.Value("PRAGMA user_version"), std::to_string(SCHEMA_VERSION));
  EXPECT_EQ(file.Query("SELECT number, recipe FROM coils"), (Rows{{"1", "A"}}));
  // An identity of its own: its coil 1 is not the coil 1 of the file moved aside.
  EXPECT_TRUE(IsJournalId(file.Value("SELECT journal FROM identity")));
  // The new journal says where the old one went, and no recovery: nothing of it is known.
  EXPECT_EQ(file.Query("SELECT text FROM events WHERE kind = 'station' ORDER BY id"),
            (Rows{{lines[0]}, {STATION_STARTED_TEXT}}));
}

INSTANTIATE_TEST_SUITE_P(Files, UnreadableJournalTest,
                         ::testing::Values(UnreadableCase{"Garbage", WriteGarbage},
                                           UnreadableCase{"Truncated", Truncate},
                                           UnreadableCase{"NewerVersion", MakeNewer},
                                           UnreadableCase{"ForeignTables", MakeForeignTables},
                                           UnreadableCase{"MissingColumns", MakeMissingColumns}),
                         [](const auto& c) { return std::string(c.param.name); });

TEST_F(RecoveryTest, EachBrokenFileKeepsANameOfItsOwn) {
  for (int i = 0; i < 3; ++i) {
    WriteGarbage(*this, path);
    Writer().reset();
  }
  std::vector<std::string> names;
  for (const std::string& name : dir.Entries()) {
    if (std::regex_match(name, std::regex(R"(journal\.db\.broken-\d{8}-\d{6}(-\d)?)"))) {
      names.push_back(name);
    }
  }
  ASSERT_EQ(names.size(), 3u);
  EXPECT_EQ(names[1], names[0] + "-2");
  EXPECT_EQ(names[2], names[0] + "-3");
  EXPECT_EQ(told.Count("moved aside"), 3);
}

}  // namespace
}  // namespace windrel::journal::testing
