// `windrelctl journal` run as a maintainer runs it, over a journal made by hand: its three
// forms, its filters, one coil shown, a coil's recipe written out, and its refusals.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "JournalSchema.h"
#include "JsonLine.h"
#include "TempDir.h"
#include "TestJournal.h"

namespace windrel::testing {
namespace {

// POSIX TZ strings, passed into the child's environment by Run.
constexpr const char* UTC = "TZ=UTC0";
// One hour ahead of UTC in winter, with summer time from March to October, so day boundaries fall
// at a different instant than in UTC.
constexpr const char* BERLIN = "TZ=CET-1CEST,M3.5.0,M10.5.0/3";

const std::string ODD_RECIPE = "Big, \"odd\" coil";
const std::string ODD_TEXT = "Rows lost, \"check\" the line\nthen press Reset";
// Bytes no text would hold, so a text conversion on the way out shows.
const std::vector<std::uint8_t> RECIPE_A{0x0C, 0x00, 0x00, 0x00, 0xFF, 0x0A, 0x0D, 0x00, 0x80};
// A second, different recipe, so the file written for each coil shows which stored recipe it came
// from.
const std::vector<std::uint8_t> RECIPE_B{'K', 'R', 'M', 0x00, 0x01};

// Splits on newlines and drops them; a trailing newline adds no empty entry, so the count equals
// the number of output lines. A quoted CSV field with a line break would split here, which is why
// that case compares the whole output.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Ignores CSV quoting, so it is only used on header lines, which hold no quotes.
std::vector<std::string> Split(const std::string& line, char separator) {
  std::vector<std::string> parts;
  std::istringstream in(line);
  for (std::string part; std::getline(in, part, separator);) parts.push_back(part);
  return parts;
}

// Four coils and seven events across the first days of March 2026 (UTC):
//   coil 1  Solenoid        completed    2026-02-28T23:30Z, with a cycle start, a stop, a resume
//   coil 2  Big, "odd" coil abandoned    2026-03-01T10:00Z
//   coil 3  Solenoid        interrupted  2026-03-02T08:00Z
//   coil 4  Bobbin          running      2026-03-03T09:00Z, no end, no steps, no events
class JournalCommandTest : public ::testing::Test {
 protected:
  // Runs for every test in a fresh temporary folder. Recipes are stored first under their hash
  // names, so coils can refer to them. "cc" holds no bytes, so coil 4's recipe file comes out
  // empty.
  void SetUp() override {
    ASSERT_TRUE(std::filesystem::exists(WindrelctlPath())) << WindrelctlPath() << " is not built";
    TestJournal journal(JournalPath());
    journal.AddRecipe("aa", RECIPE_A);
    journal.AddRecipe("bb", RECIPE_B);
    journal.AddRecipe("cc", {});
    // Sets neither recipe nor hash; the expectations below read coil 1 as Solenoid with hash aa,
    // and coil 3 the same way.
    journal.AddCoil({.started = UtcMilliseconds(2026, 2, 28, 23, 30),
                     .ended = UtcMilliseconds(2026, 3, 1, 0, 30),
                     .rowsSentAgain = 2,
                     .linkFaults = 1,
                     .driveErrors = "3"});
    // Marks of coil 1: the cycle start fills cycle_started, and the single stop gives stops 1 in
    // the listings.
    journal.AddMark(1, UtcMilliseconds(2026, 2, 28, 23, 31), "cycle_start");
    journal.AddMark(1, UtcMilliseconds(2026, 2, 28, 23, 50), "stop");
    journal.AddMark(1, UtcMilliseconds(2026, 2, 28, 23, 55), "resume");
    journal.AddCoil({.recipe = ODD_RECIPE,
                     .sha256 = "bb",
                     .outcome = "abandoned",
                     .started = UtcMilliseconds(2026, 3, 1, 10),
                     .ended = UtcMilliseconds(2026, 3, 1, 10, 30)});
    journal.AddCoil({.outcome = "interrupted",
                     .started = UtcMilliseconds(2026, 3, 2, 8),
                     .ended = UtcMilliseconds(2026, 3, 2, 9)});
    journal.AddCoil({.recipe = "Bobbin",
                     .sha256 = "cc",
                     .outcome = "running",
                     .started = UtcMilliseconds(2026, 3, 3, 9)});
    // Events get ids 1 to 7 in the order added here. The two without kind or coil are the ones
    // --kind station selects (7 and 1).
    journal.AddEvent({.time = UtcMilliseconds(2026, 2, 28, 23), .text = "station started"});
    journal.AddEvent({.time = UtcMilliseconds(2026, 2, 28, 23, 30),
                      .kind = "command",
                      .coil = 1,
                      .text = "RUN COIL"});
    // One event standing for three repeats, with a first and last time; it has id 3, which --kind
    // link selects.
    journal.AddEvent({.time = UtcMilliseconds(2026, 2, 28, 23, 40),
                      .lastTime = UtcMilliseconds(2026, 2, 28, 23, 45),
                      .count = 3,
                      .kind = "link",
                      .coil = 1,
                      .text = "no reply",
                      .code = 1});
    journal.AddEvent({.time = UtcMilliseconds(2026, 2, 28, 23, 50),
                      .kind = "drive_error",
                      .coil = 1,
                      .text = "drive error 3",
                      .code = 3});
    // Id 5: a text with a comma, quotes and a line break, which exercises CSV quoting and JSON
    // round-tripping.
    journal.AddEvent({.time = UtcMilliseconds(2026, 3, 1, 10, 5),
                      .kind = "message",
                      .coil = 2,
                      .text = ODD_TEXT});
    journal.AddEvent(
        {.time = UtcMilliseconds(2026, 3, 2, 8), .kind = "command", .coil = 3, .text = "RUN COIL"});
    journal.AddEvent({.time = UtcMilliseconds(2026, 3, 3, 12), .text = "station closed"});
  }

  std::string JournalPath() const { return dir_.File("journal.db"); }

  // The tool on the test's journal, named by $WINDREL_JOURNAL as the station's own would be.
  RunResult Run(std::vector<std::string> args, const char* zone = UTC) const {
    // The working folder is the temporary folder, so relative names such as Out.krm and missing.db
    // resolve inside it.
    return RunWindrelctl(args, {.environment = {zone, "WINDREL_JOURNAL=" + JournalPath(),
                                                "WINDREL_REGISTRY=" + dir_.File("registry.db")},
                                .workingDirectory = dir_.Path()});
  }

  // The JSON lines of a run, each parsed; a line that does not parse fails the test.
  static std::vector<std::vector<JsonMember>> JsonLines(const RunResult& run) {
    std::vector<std::vector<JsonMember>> objects;
    for (const std::string& line : Lines(run.out)) {
      const auto members = ReadJsonLine(line);
      EXPECT_TRUE(members.has_value()) << line;
      if (members) objects.push_back(*members);
    }
    return objects;
  }

  // Returns the first member with that name, or nullptr when it is absent.
  static const JsonMember* Member(const std::vector<JsonMember>& object, const std::string& name) {
    const auto found = std::find_if(object.begin(), object.end(),
                                    [&](const JsonMember& m) { return m.name == name; });
    return found == object.end() ? nullptr : &*found;
  }

  // The first member of each JSON line: the coil's number or the event's id.
  std::vector<std::string> Keys(const std::vector<std::string>& args, const char* zone) const {
    const RunResult run = Run(args, zone);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    std::vector<std::string> keys;
    for (const auto& object : JsonLines(run)) {
      // An empty object gives no key.
      if (!object.empty()) keys.push_back(object.front().value);
    }
    return keys;
  }

  TempDir dir_;
};

// Five lines: one header plus four coils. Coils come newest first, so lines[1] is coil 4, lines[3]
// is coil 2 and lines[4] is coil 1. A field with a comma or quote is wrapped in quotes, with inner
// quotes doubled.
TEST_F(JournalCommandTest, CsvHasTheHeaderAndQuotesWhatNeedsIt) {
  const RunResult run = Run({"journal", "coils", "--format", "csv"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const std::vector<std::string> lines = Lines(run.out);
  ASSERT_EQ(lines.size(), 5u) << run.out;
  EXPECT_EQ(lines[0],
            "number,recipe,recipe_sha256,outcome,started,ended,cycle_started,stops,rows,"
            "rows_streamed,rows_sent_again,rows_stale,link_faults,drive_errors,num_coils,"
            "direction,layers,home,tensions,journal");
  // Newest first; a running coil has no end; a name with a comma and quotes is quoted.
  EXPECT_EQ(lines[1],
            "4,Bobbin,cc,running,2026-03-03T09:00:00+00:00,,,0,12,12,0,0,0,,2,1,12,1.5,40;35," +
                std::string(TEST_JOURNAL_ID));
  EXPECT_EQ(lines[3],
            "2,\"Big, \"\"odd\"\" coil\",bb,abandoned,2026-03-01T10:00:00+00:00,"
            "2026-03-01T10:30:00+00:00,,0,12,12,0,0,0,,2,1,12,1.5,40;35," +
                std::string(TEST_JOURNAL_ID));
  EXPECT_EQ(lines[4],
            "1,Solenoid,aa,completed,2026-02-28T23:30:00+00:00,2026-03-01T00:30:00+00:00,"
            "2026-02-28T23:31:00+00:00,1,12,12,2,0,1,3,2,1,12,1.5,40;35," +
                std::string(TEST_JOURNAL_ID));

  // Events: a text with a line break stays one quoted field.
  const RunResult events = Run({"journal", "events", "--format", "csv", "--kind", "message"});
  ASSERT_EQ(events.exitCode, 0) << events.err;
  // Compared as one string, because Lines would split the quoted text at its line break.
  EXPECT_EQ(events.out,
            "id,time,last_time,count,kind,coil,code,text,journal\n"
            "5,2026-03-01T10:05:00+00:00,2026-03-01T10:05:00+00:00,1,message,2,0,"
            "\"Rows lost, \"\"check\"\" the line\nthen press Reset\"," +
                std::string(TEST_JOURNAL_ID) + "\n");
}

// The JSON members must have the same names, in the same order, as the CSV header fields.
TEST_F(JournalCommandTest, JsonLinesCarryTheCsvHeadersMembers) {
  struct Case {
    const char* list;
    const char* key;
    std::vector<std::string> numeric;
  };
  const Case cases[] = {
      {"coils", "number", {"number", "rows", "rows_sent_again", "rows_stale", "link_faults"}},
      {"events", "id", {"id", "count", "code"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    const RunResult csv = Run({"journal", c.list, "--format", "csv"});
    ASSERT_EQ(csv.exitCode, 0) << csv.err;
    const std::vector<std::string> header = Split(Lines(csv.out).front(), ',');

    const RunResult json = Run({"journal", c.list, "--format", "json"});
    ASSERT_EQ(json.exitCode, 0) << json.err;
    const auto objects = JsonLines(json);
    // Four coils and seven events were set up.
    ASSERT_EQ(objects.size(), std::string(c.list) == "coils" ? 4u : 7u) << json.out;
    for (const auto& object : objects) {
      std::vector<std::string> names;
      for (const JsonMember& member : object) names.push_back(member.name);
      EXPECT_EQ(names, header);
      for (const std::string& name : c.numeric) {
        EXPECT_EQ(Member(object, name)->type, JsonMember::Type::Number) << name;
      }
      EXPECT_EQ(Member(object, "journal")->value, TEST_JOURNAL_ID);
    }
  }

  // Missing values are null, texts come back as they were stored.
  const auto coils = JsonLines(Run({"journal", "coils", "--format", "json"}));
  ASSERT_EQ(coils.size(), 4u);
  // Newest first: coils[0] is the running coil 4 with no end, and coils[1] is coil 3. events[0] is
  // id 7 with no coil, and events[2] is id 5, the message.
  EXPECT_EQ(Member(coils[0], "ended")->type, JsonMember::Type::Null);
  EXPECT_EQ(Member(coils[1], "ended")->value, "2026-03-02T09:00:00+00:00");
  EXPECT_EQ(Member(coils[2], "recipe")->value, ODD_RECIPE);
  const auto events = JsonLines(Run({"journal", "events", "--format", "json"}));
  ASSERT_EQ(events.size(), 7u);
  EXPECT_EQ(Member(events[0], "coil")->type, JsonMember::Type::Null);
  EXPECT_EQ(Member(events[2], "text")->value, ODD_TEXT);
  EXPECT_EQ(Member(events[2], "coil")->value, "2");
}

// Six lines: the journal line, the heading, and four coils.
TEST_F(JournalCommandTest, TableIsTheDefaultWithOneHeadingAndALinePerRecord) {
  const RunResult run = Run({"journal", "coils"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::vector<std::string> lines = Lines(run.out);
  ASSERT_EQ(lines.size(), 6u) << run.out;
  // The journal once, not on every line.
  EXPECT_EQ(lines[0], "journal: " + std::string(TEST_JOURNAL_ID));
  EXPECT_TRUE(lines[1].starts_with("number  recipe  ")) << lines[1];
  EXPECT_TRUE(lines[1].ends_with("tensions")) << lines[1];
  // Searching only after the first line shows the journal id is printed once.
  EXPECT_EQ(run.out.find(TEST_JOURNAL_ID, lines[0].size()), std::string::npos) << run.out;
  // Every record starts its columns where the heading does.
  const std::size_t outcome = lines[1].find("outcome");
  for (const char* expected : {"running", "interrupted", "abandoned", "completed"}) {
    EXPECT_NE(std::find_if(lines.begin() + 2, lines.end(),
                           [&](const std::string& l) { return l.find(expected) == outcome; }),
              lines.end())
        << expected << "\n"
        << run.out;
  }
  // Nothing selected: the journal and the heading alone.
  const RunResult none = Run({"journal", "coils", "--recipe", "Nothing"});
  ASSERT_EQ(none.exitCode, 0) << none.err;
  EXPECT_EQ(Lines(none.out).size(), 2u) << none.out;
}

TEST_F(JournalCommandTest, FiltersSelectByDayTimeRecipeOutcomeKindAndCoil) {
  struct Case {
    std::vector<std::string> args;
    const char* zone;
    std::vector<std::string> expected;
  };
  // Coil 1 starts half an hour before midnight UTC, which is half past midnight one hour ahead, so
  // the same --since day takes it only in the BERLIN zone. --since is inclusive: 11:00+01:00 is
  // 10:00Z and keeps coil 2, while 10:00:01Z drops it. --until at exactly 10:00 drops coil 2, and
  // recipe names are case-sensitive.
  const std::vector<Case> cases{
      {{"coils"}, UTC, {"4", "3", "2", "1"}},
      // A day is local: coil 1 was started at half past midnight on March 1st in Berlin.
      {{"coils", "--since", "2026-03-01"}, UTC, {"4", "3", "2"}},
      {{"coils", "--since", "2026-03-01"}, BERLIN, {"4", "3", "2", "1"}},
      // An until day includes the whole day; an until time is the first moment left out.
      {{"coils", "--until", "2026-03-01"}, UTC, {"2", "1"}},
      {{"coils", "--until", "2026-03-01T10:00"}, UTC, {"1"}},
      {{"coils", "--since", "2026-03-01", "--until", "2026-03-02"}, UTC, {"3", "2"}},
      {{"coils", "--since", "2026-03-01T11:00+01:00"}, UTC, {"4", "3", "2"}},
      {{"coils", "--since", "2026-03-01T10:00:01Z"}, UTC, {"4", "3"}},
      {{"coils", "--since", "2026-03-04"}, UTC, {}},
      {{"coils", "--recipe", "Solenoid"}, UTC, {"3", "1"}},
      {{"coils", "--recipe", ODD_RECIPE}, UTC, {"2"}},
      {{"coils", "--recipe", "solenoid"}, UTC, {}},
      {{"coils", "--outcome", "running"}, UTC, {"4"}},
      {{"coils", "--outcome", "completed"}, UTC, {"1"}},
      {{"coils", "--recipe", "Solenoid", "--outcome", "interrupted"}, UTC, {"3"}},
      {{"events"}, UTC, {"7", "6", "5", "4", "3", "2", "1"}},
      {{"events", "--kind", "link"}, UTC, {"3"}},
      {{"events", "--kind", "station"}, UTC, {"7", "1"}},
      {{"events", "--coil", "1"}, UTC, {"4", "3", "2"}},
      {{"events", "--coil", "4"}, UTC, {}},
      {{"events", "--kind", "command", "--coil", "3"}, UTC, {"6"}},
      {{"events", "--since", "2026-03-01", "--until", "2026-03-02"}, UTC, {"6", "5"}},
      {{"events", "--until", "2026-02-28T23:40"}, UTC, {"2", "1"}},
  };
  for (const Case& c : cases) {
    // Each case gets "journal" in front and JSON output appended, so Keys can read the ids.
    std::vector<std::string> args{"journal"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.insert(args.end(), {"--format", "json"});
    std::string trace;
    for (const std::string& arg : args) trace += arg + " ";
    SCOPED_TRACE(trace + c.zone);
    EXPECT_EQ(Keys(args, c.zone), c.expected);
  }
}

TEST_F(JournalCommandTest, ListsLongerThanAPageComeWholeAndInOrder) {
  // Coils and events are added a minute apart between Begin and Commit, and the listing must
  // return every one of them.
  constexpr int COILS = 1203;
  const std::string path = dir_.File("long.db");
  {
    TestJournal journal(path);
    journal.Begin();
    for (int i = 0; i < COILS; ++i) {
      journal.AddCoil({.started = UtcMilliseconds(2026, 1, 1) + i * 60000});
      journal.AddEvent({.time = UtcMilliseconds(2026, 1, 1) + i * 60000, .text = "event"});
    }
    journal.Commit();
  }
  for (const char* list : {"coils", "events"}) {
    SCOPED_TRACE(list);
    const std::vector<std::string> keys =
        Keys({"journal", list, "--journal", path, "--format", "json"}, UTC);
    ASSERT_EQ(keys.size(), static_cast<std::size_t>(COILS));
    for (std::size_t i = 0; i < keys.size(); ++i) {
      // Newest first, so position i holds number 1203 - i, running down to 1.
      ASSERT_EQ(keys[i], std::to_string(COILS - i));
    }
  }
}

// Show prints the aligned fields, then the marks, then that coil's events.
TEST_F(JournalCommandTest, ShowGivesTheCoilsFieldsStepsAndEvents) {
  const RunResult run = Run({"journal", "show", "1"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const std::string fields =
      "number:          1\n"
      "recipe:          Solenoid\n"
      "recipe_sha256:   aa\n"
      "outcome:         completed\n"
      "started:         2026-02-28T23:30:00+00:00\n"
      "ended:           2026-03-01T00:30:00+00:00\n"
      "cycle_started:   2026-02-28T23:31:00+00:00\n"
      "stops:           1\n"
      "rows:            12\n"
      "rows_streamed:   12\n"
      "rows_sent_again: 2\n"
      "rows_stale:      0\n"
      "link_faults:     1\n"
      "drive_errors:    3\n"
      "num_coils:       2\n"
      "direction:       1\n"
      "layers:          12\n"
      "home:            1.5\n"
      "tensions:        40;35\n"
      "journal:         " +
      std::string(TEST_JOURNAL_ID) + "\n";
  const std::string marks =
      "\nmarks:\n"
      "  2026-02-28T23:31:00+00:00  cycle_start\n"
      "  2026-02-28T23:50:00+00:00  stop\n"
      "  2026-02-28T23:55:00+00:00  resume\n";
  ASSERT_TRUE(run.out.starts_with(fields + marks + "\nevents:\n")) << run.out;
  // The 9 skips "\nevents:\n" (1 + 7 + 1 characters). What follows is a heading plus coil 1's
  // three events, newest first: ids 4, 3 and 2.
  const std::vector<std::string> events = Lines(run.out.substr(fields.size() + marks.size() + 9));
  ASSERT_EQ(events.size(), 4u) << run.out;
  EXPECT_TRUE(events[0].starts_with("    id  time")) << events[0];
  EXPECT_NE(events[1].find("drive error 3"), std::string::npos) << events[1];
  EXPECT_NE(events[2].find("no reply"), std::string::npos) << events[2];
  EXPECT_NE(events[3].find("RUN COIL"), std::string::npos) << events[3];

  const RunResult bare = Run({"journal", "show", "4"});
  ASSERT_EQ(bare.exitCode, 0) << bare.err;
  // Coil 4 has neither marks nor events, so both sections say none.
  EXPECT_TRUE(bare.out.ends_with("\nmarks: none\n\nevents: none\n")) << bare.out;
}

// A journal no station has opened since journals got an identity reads as before, and says so.
TEST_F(JournalCommandTest, AJournalWithoutAnIdentityYetIsReadAndSaysSo) {
  {
    // Dropping the identity table gives a journal without an identity, which the tool must still
    // read.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(JournalPath().c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, "DROP TABLE identity", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
  }
  const std::string none = "none yet (the station gives the journal one when it next opens it)";
  const RunResult table = Run({"journal", "coils"});
  ASSERT_EQ(table.exitCode, 0) << table.err;
  EXPECT_EQ(Lines(table.out).front(), "journal: " + none);
  const RunResult show = Run({"journal", "show", "1"});
  ASSERT_EQ(show.exitCode, 0) << show.err;
  EXPECT_NE(show.out.find("\njournal:         " + none + "\n"), std::string::npos) << show.out;
  const auto events = JsonLines(Run({"journal", "events", "--format", "json"}));
  ASSERT_EQ(events.size(), 7u);
  EXPECT_EQ(Member(events[0], "journal")->type, JsonMember::Type::Null);
}

// Coil 3 yields RECIPE_A because it carries hash aa, and coil 4 yields nothing because cc is
// empty. The longer file written first must come out exactly the recipe's size.
TEST_F(JournalCommandTest, RecipeWritesTheStoredBytesAndReplacesAnOldFile) {
  struct Case {
    const char* coil;
    std::vector<std::uint8_t> expected;
  };
  const Case cases[] = {{"1", RECIPE_A}, {"2", RECIPE_B}, {"3", RECIPE_A}, {"4", {}}};
  WriteText(dir_.File("Out.krm"), "an older file that is longer than any of the recipes");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.coil);
    const RunResult run = Run({"journal", "recipe", c.coil, "Out.krm"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(ReadBytes(dir_.File("Out.krm")), c.expected);
  }
  // Sorted byte order puts the capital O before the lowercase j.
  EXPECT_EQ(dir_.Entries(), (std::vector<std::string>{"Out.krm", "journal.db"}))
      << "no temporary file is left behind";
}

TEST_F(JournalCommandTest, RefusalsAndFailuresAreOneLineWithTheirExitStatus) {
  WriteText(dir_.File("not-a-journal.db"), "just some text");
  const int newerVersion = journal::SCHEMA_VERSION + 1;
  // A temporary journal object, destroyed at the end of the statement, leaves newer.db at one
  // version above what the tool reads.
  TestJournal(dir_.File("newer.db")).SetVersion(newerVersion);
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string reason;
  };
  // Exit status 2 marks an argument the tool refuses before opening anything; 1 marks a failure
  // found while running, such as a missing coil, a missing file or an unreadable journal.
  const std::vector<Case> cases{
      {{"coils", "--since", "2026-02-30"}, 2, "--since \"2026-02-30\" is not an ISO 8601 day"},
      {{"events", "--until", "last week"}, 2, "--until \"last week\" is not an ISO 8601 day"},
      {{"coils", "--outcome", "done"}, 2, "--outcome \"done\" is not one of running, completed"},
      {{"events", "--kind", "linkage"}, 2, "--kind \"linkage\" is not one of link, drive_error"},
      {{"coils", "--format", "xml"}, 2, "--format \"xml\" is not one of table, csv or json"},
      {{"events", "--coil", "x1"}, 2, "--coil \"x1\" is not a whole number"},
      {{"show", "0"}, 2, "coil number \"0\" is not a whole number"},
      {{"recipe", "-1", "Out.krm"}, 2, "coil number \"-1\" is not a whole number"},
      {{"show", "99"}, 1, "has no coil 99"},
      {{"recipe", "99", "Out.krm"}, 1, "has no coil 99"},
      {{"coils", "--journal", "missing.db"}, 1, "no production journal at missing.db"},
      {{"show", "1", "--journal", "missing.db"}, 1, "no production journal at missing.db"},
      {{"events", "--journal", "not-a-journal.db"}, 1, "not-a-journal.db"},
      // An empty path is no path: not the default journal read instead.
      {{"coils", "--journal", ""}, 2, "--journal \"\" names no file"},
      {{"events", "--journal", ""}, 2, "--journal \"\" names no file"},
      {{"show", "1", "--journal", ""}, 2, "--journal \"\" names no file"},
      {{"recipe", "1", "Out.krm", "--journal", ""}, 2, "--journal \"\" names no file"},
      {{"coils", "--journal", "newer.db"},
       1,
       "newer.db is a production journal of version " + std::to_string(newerVersion) +
           ", written by a newer station; this one reads versions up to " +
           std::to_string(journal::SCHEMA_VERSION)},
      {{"show", "1", "--journal", "newer.db"}, 1, "written by a newer station"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{"journal"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    // Every case has at least two arguments after "journal", so args[2] exists.
    SCOPED_TRACE(args[1] + " " + args[2]);
    const RunResult run = Run(args);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    EXPECT_EQ(run.out, "");
    // The error line names the journal subcommand that refused.
    EXPECT_TRUE(run.err.starts_with("windrelctl journal " + c.args[0] + ": ")) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
  }
  // Only the files made in this test's setup remain: missing.db was not created and Out.krm was
  // never written.
  EXPECT_EQ(dir_.Entries(),
            (std::vector<std::string>{"journal.db", "newer.db", "not-a-journal.db"}))
      << "a refused or failed command writes nothing";
}

}  // namespace
}  // namespace windrel::testing
