// A journal's identity: a random UUID made with the file and kept in it for good, which tells
// two journals apart when their coil numbers and event ids overlap (a journal moved aside and
// started afresh numbers from 1 again). A journal made before identities gets one from the
// writer without losing anything, and reads without one until then.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "JournalFixture.h"
#include "JournalIdentity.h"
#include "JournalReader.h"
#include "JournalSchema.h"

namespace windrel::journal::testing {
namespace {

using IdentityTest = JournalTest;

TEST(JournalId, IsARandomVersion4Uuid) {
  std::set<std::string> seen;
  for (int i = 0; i < 1000; ++i) {
    const std::string id = NewJournalId();
    ASSERT_TRUE(IsJournalId(id)) << id;
    // xxxxxxxx-xxxx-4xxx-Nxxx-xxxxxxxxxxxx, N one of 8, 9, a, b.
    EXPECT_EQ(id[14], '4') << id;
    EXPECT_NE(std::string("89ab").find(id[19]), std::string::npos) << id;
    seen.insert(id);
  }
  EXPECT_EQ(seen.size(), 1000u);
}

TEST(JournalId, TheTextFormIsCheckedWhole) {
  struct Case {
    const char* text;
    bool valid;
  };
  for (const Case& c : {
           Case{"0f8fad5b-d9cb-469f-a165-70867728950e", true},
           Case{"0f8fad5b-d9cb-169f-0165-70867728950e", true},  // another version is a UUID too
           Case{"", false},
           Case{"0F8FAD5B-D9CB-469F-A165-70867728950E", false},  // the stored form is lower case
           Case{"0f8fad5b-d9cb-469f-a165-70867728950", false},
           Case{"0f8fad5b-d9cb-469f-a165-70867728950e0", false},
           Case{"0f8fad5bd-9cb-469f-a165-70867728950e", false},
           Case{"0f8fad5b-d9cb-469f-a165-70867728950g", false},
           Case{"{f8fad5b-d9cb-469f-a165-70867728950e", false},
       }) {
    EXPECT_EQ(IsJournalId(c.text), c.valid) << c.text;
  }
}

TEST_F(IdentityTest, ANewJournalGetsOneThatItKeeps) {
  Writer()->Post(RunCoil("A", 10));
  JournalReader reader;
  ASSERT_TRUE(reader.Open(path));
  const std::string made = reader.Journal();
  EXPECT_TRUE(IsJournalId(made)) << made;

  Writer()->Post(RunCoil("B", 20));
  ASSERT_TRUE(reader.Open(path));
  EXPECT_EQ(reader.Journal(), made);
  EXPECT_EQ(File().Value("SELECT count(*) FROM identity"), "1");
  // Every record read says which journal it is of.
  CoilRecord coil;
  ASSERT_TRUE(reader.Coil(2, coil));
  EXPECT_EQ(coil.journal, made);
  std::vector<EventRecord> events;
  ASSERT_TRUE(reader.Events({}, 0, 10, events));
  ASSERT_FALSE(events.empty());
  for (const EventRecord& event : events) EXPECT_EQ(event.journal, made);
}

TEST_F(IdentityTest, TwoJournalsHaveTwoIdentities) {
  const std::string other = dir.File("other.db");
  Writer()->Flush();
  JournalWriter(OptionsFor(other)).Flush();
  JournalReader first;
  JournalReader second;
  ASSERT_TRUE(first.Open(path));
  ASSERT_TRUE(second.Open(other));
  EXPECT_NE(first.Journal(), second.Journal());
}

TEST_F(IdentityTest, AJournalMadeBeforeIdentitiesIsReadAndGetsOneWhenTheWriterOpensIt) {
  {
    auto writer = Writer();
    writer->Post(RunCoil("A", 10));
    writer->Post(CoilEnded{At(20), Outcome::Completed});
    writer->Post(Event{At(30), EventKind::Station, STATION_CLOSED_TEXT});
  }
  {
    // As a station of the version before left it.
    JournalFile file = File();
    file.Query("DROP TABLE identity");
    file.Query("DROP TABLE durable");
    file.Query("PRAGMA user_version=3");
  }
  JournalReader reader;
  ASSERT_TRUE(reader.Open(path));
  EXPECT_EQ(reader.Journal(), "");
  CoilRecord coil;
  ASSERT_TRUE(reader.Coil(1, coil));
  EXPECT_EQ(coil.journal, "");
  EXPECT_EQ(coil.recipe, "A");
  std::int64_t upto = -1;
  std::int64_t count = -1;
  ASSERT_TRUE(reader.DurableMark(EVENT_STREAM, upto, count));
  EXPECT_EQ(upto, 0);

  Writer()->Flush();
  ASSERT_TRUE(reader.Open(path));
  const std::string given = reader.Journal();
  EXPECT_TRUE(IsJournalId(given)) << given;
  JournalFile file = File();
  EXPECT_EQ(file.Value("PRAGMA user_version"), std::to_string(SCHEMA_VERSION));
  EXPECT_EQ(file.Query("SELECT number, recipe, outcome FROM coils"),
            (Rows{{"1", "A", "completed"}}));
  EXPECT_EQ(file.Query("SELECT text FROM events ORDER BY id"),
            (Rows{{STATION_STARTED_TEXT}, {STATION_CLOSED_TEXT}, {STATION_STARTED_TEXT}}));

  Writer()->Flush();
  ASSERT_TRUE(reader.Open(path));
  EXPECT_EQ(reader.Journal(), given);
}

}  // namespace
}  // namespace windrel::journal::testing
