// An entry the journal refuses (a constraint its values fail) is journaled as an event of its
// own, saying what it was and why, and the entries behind it are written as if it had not been
// posted: a refusal is not a journal in trouble, which would hold everything back for good.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "JournalFixture.h"

namespace windrel::journal::testing {
namespace {

// A trigger of the test's own on the writer's connection, refusing what a constraint would.
std::string Refusing(const std::string& when) {
  return "CREATE TEMP TRIGGER IF NOT EXISTS refuse " + when +
         " BEGIN SELECT RAISE(ABORT, 'refused for the test'); END";
}

CoilStarted WithHome(CoilStarted coil, float home) {
  coil.home = home;
  return coil;
}

Sample SpindleAt(double seconds, float rpm) {
  return Sample{At(seconds), rpm, {}, {}, {}, {}, {}};
}

Event Message(double seconds, const std::string& text) {
  return Event{At(seconds), EventKind::Message, text, 0};
}

struct Check {
  std::string sql;
  Rows rows;
};

struct RefusalCase {
  const char* what;
  std::string trigger;  // none: the entry fails the journal's own constraints
  std::vector<Entry> entries;
  std::vector<Check> checks;
};

// The events other than the station's start, in order.
constexpr const char* EVENTS =
    "SELECT time, kind, coalesce(coil, '-'), text FROM events"
    " WHERE text <> 'Station started' ORDER BY id";

std::string RefusedText(const std::string& what, const std::string& why) {
  return "The production journal refused " + what + ": " + why;
}

TEST_F(JournalTest, ARefusedEntryIsJournaledInItsPlaceAndHoldsNothingBack) {
  const float notANumber = std::numeric_limits<float>::quiet_NaN();
  const std::vector<RefusalCase> cases{
      {"a coil's start with a home position that is not a number: the coil before it is "
       "abandoned, and what follows belongs to no coil",
       "",
       {RunCoil("A", 10), CoilMark{At(11), CoilMarkKind::CycleStart},
        WithHome(RunCoil("Bad", 20), notANumber), CoilMark{At(21), CoilMarkKind::CycleStart},
        Event{At(22), EventKind::Command, "Cycle Start", 0}, CoilEnded{At(30), Outcome::Completed},
        RunCoil("B", 40)},
       {{"SELECT number, recipe, outcome, coalesce(ended, '-') FROM coils ORDER BY number",
         {{"1", "A", "abandoned", MillisAt(20)}, {"2", "B", "running", "-"}}},
        {"SELECT coil, time FROM marks", {{"1", MillisAt(11)}}},
        {EVENTS,
         {{MillisAt(20), "station", "-",
           RefusedText("the start of a coil of recipe \"Bad\"",
                       "NOT NULL constraint failed: coils.home")},
          {MillisAt(22), "command", "-", "Cycle Start"}}}}},
      {"an event amid others written in one transaction",
       Refusing("BEFORE INSERT ON main.events WHEN NEW.text = 'poison'"),
       {Message(1, "one"), Message(2, "two"), Message(3, "poison"), Message(4, "three")},
       {{EVENTS,
         {{MillisAt(1), "message", "-", "one"},
          {MillisAt(2), "message", "-", "two"},
          {MillisAt(3), "station", "-",
           RefusedText("an event (message, \"poison\")", "refused for the test")},
          {MillisAt(4), "message", "-", "three"}}}}},
      {"a step of the running coil",
       Refusing("BEFORE INSERT ON main.marks WHEN NEW.kind = 'stop'"),
       {RunCoil("A", 10), CoilMark{At(11), CoilMarkKind::CycleStart},
        CoilMark{At(12), CoilMarkKind::Stop}, CoilMark{At(13), CoilMarkKind::Resume},
        CoilEnded{At(30), Outcome::Completed}},
       {{"SELECT kind FROM marks ORDER BY rowid", {{"cycle_start"}, {"resume"}}},
        {"SELECT outcome, ended FROM coils", {{"completed", MillisAt(30)}}},
        {EVENTS,
         {{MillisAt(12), "station", "1",
           RefusedText("the running coil's step stop", "refused for the test")}}}}},
      {"a sample among samples",
       Refusing("BEFORE INSERT ON main.samples WHEN NEW.spindle_speed > 1000"),
       {SpindleAt(1, 500), SpindleAt(2, 5000), SpindleAt(3, 600), Message(4, "after")},
       {{"SELECT time, spindle_speed FROM samples ORDER BY time",
         {{MillisAt(1), "500.0"}, {MillisAt(3), "600.0"}}},
        {EVENTS,
         {{MillisAt(2), "station", "-",
           RefusedText("a sample of the live values", "refused for the test")},
          {MillisAt(4), "message", "-", "after"}}}}},
      {"a coil's end: the coil runs on until the next RUN COIL abandons it",
       Refusing("BEFORE UPDATE OF outcome ON main.coils WHEN NEW.outcome = 'completed'"),
       {RunCoil("A", 10), CoilEnded{At(30), Outcome::Completed}, RunCoil("B", 40)},
       {{"SELECT number, outcome, coalesce(ended, '-') FROM coils ORDER BY number",
         {{"1", "abandoned", MillisAt(40)}, {"2", "running", "-"}}},
        {EVENTS,
         {{MillisAt(30), "station", "1",
           RefusedText("the running coil's end (completed)", "refused for the test")}}}}},
  };
  int number = 0;
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string casePath = dir.File("journal-" + std::to_string(++number) + ".db");
    told.Clear();
    {
      WriterOptions options = OptionsFor(casePath);
      options.retryEvery = std::chrono::milliseconds(20);
      if (!c.trigger.empty()) {
        options.beforeWrite = [trigger = c.trigger](sqlite3* db) {
          char* error = nullptr;
          EXPECT_EQ(sqlite3_exec(db, trigger.c_str(), nullptr, nullptr, &error), SQLITE_OK)
              << (error ? error : "");
          sqlite3_free(error);
        };
      }
      JournalWriter writer(options);
      writer.Flush();
      // All posted before the writer looks, so that they go in one batch.
      for (const Entry& entry : c.entries) writer.Post(entry);
      writer.Flush();
      EXPECT_EQ(writer.Queue().entries, 0u) << "nothing is left waiting";
    }
    EXPECT_EQ(told.Count("cannot be written"), 0) << "a refusal is not a journal in trouble";
    JournalFile file(casePath);
    for (const Check& check : c.checks) EXPECT_EQ(file.Query(check.sql), check.rows) << check.sql;
  }
}

}  // namespace
}  // namespace windrel::journal::testing
