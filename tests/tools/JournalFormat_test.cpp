// The journal's text forms: ISO 8601 times in a zone with an offset, and the escaping of CSV,
// JSON lines and the terminal table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <sstream>

#include "JournalFormat.h"
#include "JsonLine.h"

namespace windrel::journal {
namespace {

using namespace std::chrono;
using testing::JsonMember;

// Central European time, with its summer time, written out so that no time zone database is
// needed; and a zone west of UTC with a half hour.
constexpr const char* BERLIN = "CET-1CEST,M3.5.0,M10.5.0/3";
// A POSIX zone rule counts offsets positive to the west, so "3:30" puts this zone at UTC−03:30
// with no summer time; midnight UTC on 2026-01-01 is 20:30 the evening before.
constexpr const char* NEWFOUNDLAND = "<-0330>3:30";

// Adds the clock fields to the UTC day as durations, so an hour past 23 would carry into the next
// day. For example, Utc(2026y / 2 / 28, 23h) is local midnight of 2026-03-01 in BERLIN's winter
// time.
Time Utc(year_month_day day, hours h = hours(0), minutes m = minutes(0), seconds s = seconds(0),
         milliseconds ms = milliseconds(0)) {
  return Time(duration_cast<Clock::duration>(sys_days(day).time_since_epoch() + h + m + s + ms));
}

// Runs each test in a zone of its choice and gives the process its own zone back afterwards.
class LocalZone : public ::testing::Test {
 protected:
  // Saves TZ before switching, so every test starts in BERLIN whatever zone the environment set.
  void SetUp() override {
    if (const char* zone = std::getenv("TZ")) saved_ = zone;
    Use(BERLIN);
  }
  // Without tzset the C library would keep the zone it had read last, and later tests would
  // inherit the test zone.
  void TearDown() override {
    if (saved_) {
      setenv("TZ", saved_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  // Static so a test body can change zone several times; tzset makes the new TZ take effect before
  // the next conversion.
  static void Use(const char* zone) {
    setenv("TZ", zone, 1);
    tzset();
  }

 private:
  // Left empty when TZ was unset, so TearDown unsets it rather than setting an empty zone.
  std::optional<std::string> saved_;
};

// Covers winter (+01:00) and summer (+02:00) time, and a negative half-hour offset that moves the
// date back a day.
TEST_F(LocalZone, IsoTimeWritesLocalTimeWithItsOffset) {
  struct Case {
    const char* zone;
    Time time;
    const char* expected;
  };
  const Case cases[] = {
      {BERLIN, Utc(2026y / 12 / 13, 13h, 3min, 7s), "2026-12-13T14:03:07+01:00"},
      {BERLIN, Utc(2026y / 7 / 1, 12h), "2026-07-01T14:00:00+02:00"},
      // Parts of a second are dropped, never rounded up into the next second.
      {BERLIN, Utc(2026y / 12 / 13, 13h, 3min, 7s, 999ms), "2026-12-13T14:03:07+01:00"},
      {"UTC0", Utc(2026y / 3 / 1, 0h, 0min, 1s), "2026-03-01T00:00:01+00:00"},
      {NEWFOUNDLAND, Utc(2026y / 1 / 1), "2025-12-31T20:30:00-03:30"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    // Each case sets its own zone, so the order of the cases does not matter.
    Use(c.zone);
    EXPECT_EQ(IsoTime(c.time), c.expected);
  }
  // A missing time is written as the empty string.
  EXPECT_EQ(IsoTime(std::optional<Time>()), "");
}

// A bare date means local midnight, a time without an offset is local, Z or z means UTC, and an
// offset may be ±HH:MM, ±HHMM or ±HH. Example: "2026-03-01T14:03" in BERLIN winter time is 13:03
// UTC. A fraction may use a dot or a comma, and digits past nanoseconds are dropped, as the
// ten-digit case shows.
TEST_F(LocalZone, ParseIsoTimeReadsDaysAndTimesInTheirZone) {
  struct Case {
    const char* text;
    Time expected;
  };
  const Case cases[] = {
      {"2026-03-01", Utc(2026y / 2 / 28, 23h)},  // local midnight, winter time
      {"2026-07-01", Utc(2026y / 6 / 30, 22h)},  // local midnight, summer time
      {"2028-02-29", Utc(2028y / 2 / 28, 23h)},  // a leap day
      {"2026-03-01T14:03", Utc(2026y / 3 / 1, 13h, 3min)},
      {"2026-03-01t14:03", Utc(2026y / 3 / 1, 13h, 3min)},
      {"2026-03-01 14:03:07", Utc(2026y / 3 / 1, 13h, 3min, 7s)},
      {"2026-03-01T14:03:07.25", Utc(2026y / 3 / 1, 13h, 3min, 7s, 250ms)},
      {"2026-03-01T14:03:07,5", Utc(2026y / 3 / 1, 13h, 3min, 7s, 500ms)},
      {"2026-03-01T14:03:07.1234567891",
       Utc(2026y / 3 / 1, 13h, 3min, 7s) + nanoseconds(123456789)},
      {"2026-03-01T14:03:07Z", Utc(2026y / 3 / 1, 14h, 3min, 7s)},
      {"2026-03-01T14:03z", Utc(2026y / 3 / 1, 14h, 3min)},
      {"2026-03-01T14:03+01:00", Utc(2026y / 3 / 1, 13h, 3min)},
      {"2026-03-01T14:03:07-0530", Utc(2026y / 3 / 1, 19h, 33min, 7s)},
      {"2026-03-01T14:03:07+05", Utc(2026y / 3 / 1, 9h, 3min, 7s)},
      {"2026-03-01T00:30+02:00", Utc(2026y / 2 / 28, 22h, 30min)},  // a day back in UTC
      {"2026-12-13T14:03:07+01:00", Utc(2026y / 12 / 13, 13h, 3min, 7s)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto parsed = ParseIsoTime(c.text);
    // ASSERT stops the loop at the first failure, because the next line dereferences the result.
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(*parsed, c.expected);
  }
}

// The refusals set the rules: fields have a fixed width, there is no surrounding space or trailing
// text, hour 24 and second 60 are refused, a fraction needs seconds, and offsets stop at 23:59.
// The leap-year rules hold: 2028 is a leap year and 2100 is not. ParseIsoUntil must refuse exactly
// the same texts.
TEST_F(LocalZone, ParseIsoTimeRefusesEverythingElse) {
  const char* const bad[] = {
      "",
      "2026",
      "2026-03",
      "2026-3-1",
      "26-03-01",
      "2026/03/01",
      " 2026-03-01",
      "2026-03-01 ",
      "2026-03-01x",
      "2026-03-01T",
      "2026-03-01T14",
      "2026-03-01T1403",
      "2026-03-01T14:3",
      "2026-03-01T24:00",
      "2026-03-01T14:60",
      "2026-03-01T14:03:60",
      "2026-03-01T14:03:07.",
      "2026-03-01T14:03.5",  // a fraction needs the seconds
      "2026-03-01T14:03Zjunk",
      "2026-03-01T14:03+1",
      "2026-03-01T14:03+01:",
      "2026-03-01T14:03+01:0",
      "2026-03-01T14:03+24:00",
      "2026-03-01T14:03+01:60",
      "2026-03-01T14:03 +01:00",
      "2026-02-30",  // impossible dates
      "2026-02-29",
      "2100-02-29",
      "2026-04-31",
      "2026-13-01",
      "2026-00-10",
      "2026-01-00",
      "2026-01-32",
      "yesterday",
      "1767225600",
  };
  for (const char* text : bad) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(ParseIsoTime(text).has_value());
    EXPECT_FALSE(ParseIsoUntil(text).has_value());
  }
}

// A bare date ends at the next local midnight: the end of 2026-03-01 is 2026-03-02 00:00 CET,
// which is 23:00 UTC on the 1st.
TEST_F(LocalZone, UntilADayIncludesTheWholeDay) {
  EXPECT_EQ(ParseIsoUntil("2026-03-01"), Utc(2026y / 3 / 1, 23h));
  // The last Sunday of March is 23 hours long: the end is the next local midnight.
  EXPECT_EQ(ParseIsoUntil("2026-03-29"), Utc(2026y / 3 / 29, 22h));
  // Rolls over the year: 2027-01-01 00:00 CET is 2026-12-31 23:00 UTC.
  EXPECT_EQ(ParseIsoUntil("2026-12-31"), Utc(2026y / 12 / 31, 23h));
  // A time is taken as it is.
  EXPECT_EQ(ParseIsoUntil("2026-03-01T14:03"), ParseIsoTime("2026-03-01T14:03"));
}

// The second time is summer time in BERLIN (02:59+02:00) and the previous evening in NEWFOUNDLAND.
// Only whole seconds are used, because IsoTime drops fractions.
TEST_F(LocalZone, WrittenTimesReadBack) {
  for (const char* zone : {BERLIN, NEWFOUNDLAND, "UTC0"}) {
    Use(zone);
    for (const Time time : {Utc(2026y / 12 / 13, 13h, 3min, 7s), Utc(2026y / 7 / 1, 0h, 59min)}) {
      EXPECT_EQ(ParseIsoTime(IsoTime(time)), time) << zone << " " << IsoTime(time);
    }
  }
}

// The string is read while the writer is still alive, so each Write must already have put its
// output into the stream.
std::string Written(TextForm form, const std::vector<std::string>& columns,
                    const std::vector<std::vector<std::string>>& rows) {
  std::ostringstream out;
  RecordWriter writer(out, form, columns);
  for (const auto& row : rows) writer.Write(row);
  return out.str();
}

// A text column, a number column and a time column, as the writer knows them by their names.
const std::vector<std::string> COLUMNS{"recipe", "rows", "ended"};

// CSV quotes a field only for a comma, quote, line feed or carriage return, doubles the quotes,
// and passes every other byte through unchanged, even invalid UTF-8. JSON replaces bad UTF-8 with
// one replacement character per byte in these cases: two for the overlong form, three for the
// surrogate, four beyond U+10FFFF, and one for the cut-short sequence.
TEST(RecordWriter, TextsAreQuotedAndEscapedAsEachFormNeeds) {
  struct Case {
    const char* name;
    std::string text;
    std::string csvField;
    std::string jsonText;  // what a JSON reader gets back
  };
  const std::string replacement = "\xEF\xBF\xBD";
  const std::vector<Case> cases{
      {"plain", "Solenoid", "Solenoid", "Solenoid"},
      {"empty", "", "", ""},
      {"comma", "Coil, big", "\"Coil, big\"", "Coil, big"},
      {"quote", "Say \"hi\"", "\"Say \"\"hi\"\"\"", "Say \"hi\""},
      {"line feed", "a\nb", "\"a\nb\"", "a\nb"},
      {"carriage return", "a\rb", "\"a\rb\"", "a\rb"},
      {"backslash", "a\\b", "a\\b", "a\\b"},
      {"tab and bell", "a\tb\x07", "a\tb\x07", "a\tb\x07"},
      {"UTF-8", "Spule \xC3\x84 \xF0\x9F\x99\x82", "Spule \xC3\x84 \xF0\x9F\x99\x82",
       "Spule \xC3\x84 \xF0\x9F\x99\x82"},
      {"stray byte",
       "a\xFF"
       "b",
       "a\xFF"
       "b",
       "a" + replacement + "b"},
      {"cut short", "a\xC3", "a\xC3", "a" + replacement},
      {"overlong", "\xC0\xAF", "\xC0\xAF", replacement + replacement},
      {"surrogate", "\xED\xA0\x80", "\xED\xA0\x80", replacement + replacement + replacement},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", "\xF4\x90\x80\x80",
       replacement + replacement + replacement + replacement},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The header comes first, and the empty third field leaves a trailing comma.
    EXPECT_EQ(Written(TextForm::Csv, COLUMNS, {{c.text, "12", ""}}),
              "recipe,rows,ended\n" + c.csvField + ",12,\n");

    const std::string json = Written(TextForm::Json, COLUMNS, {{c.text, "12", ""}});
    // A JSON record is exactly one line, so a line feed inside a text has to be escaped.
    ASSERT_TRUE(json.ends_with("}\n")) << json;
    ASSERT_EQ(json.find('\n'), json.size() - 1) << json;
    // The newline is cut off first, because the reader accepts nothing after the closing brace.
    const auto members = testing::ReadJsonLine(std::string_view(json).substr(0, json.size() - 1));
    ASSERT_TRUE(members.has_value()) << json;
    ASSERT_EQ(members->size(), 3u);
    EXPECT_EQ((*members)[0].name, "recipe");
    EXPECT_EQ((*members)[0].type, JsonMember::Type::String);
    EXPECT_EQ((*members)[0].value, c.jsonText);
  }
  // Control characters are written as \u00XX, not raw.
  EXPECT_EQ(Written(TextForm::Json, {"text"}, {{"a\nb\x1f"}}),
            "{\"text\": \"a\\u000ab\\u001f\"}\n");
}

// A value that fits the JSON number grammar is written bare, and an empty number or time value
// becomes null. "nan" and "012", with its leading zero, fall outside the grammar and stay strings.
TEST(RecordWriter, JsonWritesNumbersAsNumbersAndMissingValuesAsNull) {
  struct Case {
    std::string rows;
    std::string ended;
    JsonMember::Type rowsType;
    JsonMember::Type endedType;
  };
  using Type = JsonMember::Type;
  const Case cases[] = {
      {"12", "2026-12-13T14:03:07+01:00", Type::Number, Type::String},
      {"-1.25", "", Type::Number, Type::Null},
      {"1e-05", "", Type::Number, Type::Null},
      {"", "", Type::Null, Type::Null},
      // Not a JSON number: kept as a string rather than breaking the line.
      {"nan", "", Type::String, Type::Null},
      {"012", "", Type::String, Type::Null},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rows);
    const std::string json = Written(TextForm::Json, COLUMNS, {{"", c.rows, c.ended}});
    const auto members = testing::ReadJsonLine(std::string_view(json).substr(0, json.size() - 1));
    ASSERT_TRUE(members.has_value()) << json;
    ASSERT_EQ(members->size(), 3u);
    EXPECT_EQ((*members)[0].type, Type::String) << "a text column is a string even when empty";
    EXPECT_EQ((*members)[1].type, c.rowsType) << json;
    EXPECT_EQ((*members)[2].type, c.endedType) << json;
    // Only non-null members are compared, because a null member carries an empty value.
    if (c.rowsType != Type::Null) {
      EXPECT_EQ((*members)[1].value, c.rows);
    }
  }
}

// The first column is right-aligned to the width of "number". The other columns are left-aligned
// with two spaces between them, and padding counts characters, not bytes: "Spüle" pads as five,
// not six. The recipe is cut to 13 characters plus "..." to fill 16. In the last column a line
// feed becomes a space, and the text is neither padded nor cut.
TEST(RecordWriter, TableAlignsColumnsAndCutsLongTextsButNotTheLast) {
  const std::string table =
      Written(TextForm::Table, {"number", "recipe", "ended", "text"},
              {
                  {"7", "Solenoid", "2026-12-13T14:03:07+01:00", "drive error 3"},
                  {"12345", "A very long recipe name", "", "line one\nline two"},
                  {"8",
                   "Sp\xC3\xBC"
                   "le",
                   "", "last column is never cut, however long it is"},
              });
  EXPECT_EQ(table,
            "number  recipe            ended                      text\n"
            "     7  Solenoid          2026-12-13T14:03:07+01:00  drive error 3\n"
            " 12345  A very long r...                             line one line two\n"
            "     8  Sp\xC3\xBCle                                        "
            "last column is never cut, however long it is\n");
}

// The journal's identity is the same on every line of a list: CSV and JSON carry it on each
// (JSON null before the journal has one), the table leaves it out, and the text before it is
// then the table's last column, which is never cut.
TEST(RecordWriter, TheJournalIsInEveryRecordButNotInTheTablesLines) {
  // The journal column sits last here, after the text column.
  const std::vector<std::string> columns{"id", "text", "journal"};
  const std::string id = "0f8fad5b-d9cb-469f-a165-70867728950e";
  const std::string text = "a message longer than any column of the table";
  EXPECT_EQ(Written(TextForm::Csv, columns, {{"1", text, id}, {"2", "b", ""}}),
            "id,text,journal\n1," + text + "," + id + "\n2,b,\n");
  EXPECT_EQ(Written(TextForm::Json, columns, {{"1", text, id}, {"2", "b", ""}}),
            "{\"id\": 1, \"text\": \"" + text + "\", \"journal\": \"" + id +
                "\"}\n{\"id\": 2, \"text\": \"b\", \"journal\": null}\n");
  // With the journal dropped, the long text becomes the last column and is written whole.
  EXPECT_EQ(Written(TextForm::Table, columns, {{"1", text, id}}),
            "    id  text\n     1  " + text + "\n");
  // The journal column is dropped wherever it stands, not only when it comes last.
  EXPECT_EQ(Written(TextForm::Table, {"journal", "id", "text"}, {{id, "1", "x"}}),
            "    id  text\n     1  x\n");
}

TEST_F(LocalZone, ColumnNamesAreTheContractAndValuesFollowThem) {
  // In UTC0 every written time ends in +00:00.
  Use("UTC0");
  // Only the presence of these names is checked, not their order; the journal's place is checked
  // further down.
  const std::vector<std::string>& coils = CoilColumns();
  const std::vector<std::string> contract{
      "number", "recipe", "recipe_sha256",   "outcome",    "started",
      "ended",  "rows",   "rows_sent_again", "rows_stale", "link_faults"};
  for (const std::string& name : contract) {
    EXPECT_NE(std::find(coils.begin(), coils.end(), name), coils.end()) << name;
  }
  for (const char* name : {"time", "kind", "coil", "text"}) {
    EXPECT_NE(std::find(EventColumns().begin(), EventColumns().end(), name), EventColumns().end())
        << name;
  }

  CoilRecord coil;
  coil.journal = "0f8fad5b-d9cb-469f-a165-70867728950e";
  coil.number = 41;
  coil.recipe = "Solenoid";
  coil.outcome = Outcome::Abandoned;
  coil.started = Utc(2026y / 3 / 1, 8h);
  coil.home = 1.25f;
  coil.tensions = {40, 35};
  coil.driveErrors = {3, 7};
  coil.marks = {{Utc(2026y / 3 / 1, 8h, 1min), CoilMarkKind::Stop},
                {Utc(2026y / 3 / 1, 8h, 2min), CoilMarkKind::CycleStart},
                {Utc(2026y / 3 / 1, 8h, 3min), CoilMarkKind::Stop},
                {Utc(2026y / 3 / 1, 8h, 4min), CoilMarkKind::CycleStart}};
  const std::vector<std::string> values = CoilValues(coil);
  ASSERT_EQ(values.size(), coils.size());
  // Finds a value by the position of its name among the coil columns.
  const auto value = [&](const std::string& name) {
    return values[static_cast<std::size_t>(std::find(coils.begin(), coils.end(), name) -
                                           coils.begin())];
  };
  EXPECT_EQ(value("number"), "41");
  EXPECT_EQ(value("outcome"), "abandoned");
  EXPECT_EQ(value("started"), "2026-03-01T08:00:00+00:00");
  // An end time that was never set is written empty.
  EXPECT_EQ(value("ended"), "");
  // The marks hold two cycle starts, and the value is the first one, at 08:02, not the one at
  // 08:04.
  EXPECT_EQ(value("cycle_started"), "2026-03-01T08:02:00+00:00");
  // Counts the Stop marks, which are the first and third of the four.
  EXPECT_EQ(value("stops"), "2");
  EXPECT_EQ(value("home"), "1.25");
  // Lists are joined with semicolons, which CSV leaves unquoted.
  EXPECT_EQ(value("tensions"), "40;35");
  EXPECT_EQ(value("drive_errors"), "3;7");
  EXPECT_EQ(value("journal"), coil.journal);
  // New columns come last: a reader that counts columns reads on as before.
  EXPECT_EQ(coils.back(), "journal");
  EXPECT_EQ(EventColumns().back(), "journal");

  // A default EventRecord leaves the coil unset; only its kind and code are filled in.
  EventRecord event;
  event.kind = EventKind::DriveError;
  event.code = 3;
  const std::vector<std::string> eventValues = EventValues(event);
  ASSERT_EQ(eventValues.size(), EventColumns().size());
  const auto coilColumn = std::find(EventColumns().begin(), EventColumns().end(), "coil");
  EXPECT_EQ(eventValues[static_cast<std::size_t>(coilColumn - EventColumns().begin())], "")
      << "an event outside a coil has no coil";
}

}  // namespace
}  // namespace windrel::journal
