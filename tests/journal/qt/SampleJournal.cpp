#include "SampleJournal.h"

#include <QDateTime>
#include <algorithm>
#include <chrono>

#include "JournalBuilder.h"

namespace windrel::testing {

namespace {

using journal::CoilRecord;
using journal::EventKind;
using journal::EventRecord;
using journal::Outcome;
using namespace std::chrono_literals;

const char* const RECIPES[] = {"Solenoid", "Bobbin", "Choke"};

}  // namespace

journal::Time LocalTime(QDate day, int hour, int minute, int second, int millisecond) {
  const QDateTime local(day, QTime(hour, minute, second, millisecond));
  return journal::Time(std::chrono::duration_cast<journal::Clock::duration>(
      std::chrono::milliseconds(local.toMSecsSinceEpoch())));
}

QDate DayOf(journal::Time time) {
  return QDateTime::fromMSecsSinceEpoch(
             std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count())
      .date();
}

SampleJournal::SampleJournal() {
  // The start times, in order: the regular coils of each day, and the two at midnight.
  std::vector<journal::Time> starts;
  const struct {
    QDate day;
    int coils;
  } days[] = {{FIRST_DAY, 159}, {SECOND_DAY, 159}, {LAST_DAY, 130}};
  for (const auto& [day, count] : days) {
    if (day == SECOND_DAY) starts.push_back(LocalTime(day, 0, 0));
    for (int i = 0; i < count; ++i) starts.push_back(LocalTime(day, 6, 0) + i * 5min);
    if (day == FIRST_DAY) starts.push_back(LocalTime(day, 23, 59, 59, 999));
  }

  const auto addEvent = [this](journal::Time time, EventKind kind, std::string text,
                               std::optional<std::int64_t> coil, std::int64_t count = 1,
                               std::int64_t code = 0) {
    EventRecord event;
    event.id = static_cast<std::int64_t>(events.size()) + 1;
    event.time = time;
    event.lastTime = time + (count - 1) * 5s;
    event.count = count;
    event.kind = kind;
    event.coil = coil;
    event.text = std::move(text);
    event.code = code;
    events.push_back(event);
  };

  QDate day;
  for (std::size_t i = 0; i < starts.size(); ++i) {
    const journal::Time started = starts[i];
    // The station starts each morning, except after the night it wound through.
    if (DayOf(started) != day) {
      day = DayOf(started);
      const journal::Time opening = LocalTime(day, 5, 55);
      if (opening < started) {
        addEvent(opening, EventKind::Station, "station started", std::nullopt);
        addEvent(opening + 30s, EventKind::Login, "administrator login accepted", std::nullopt);
      }
    }
    const int n = static_cast<int>(i) + 1;
    CoilRecord coil;
    coil.number = n;
    coil.recipe = n % 10 == 0 ? "" : RECIPES[n % 3];
    coil.recipeSha256 = std::string(64, static_cast<char>('a' + n % 3));
    coil.outcome = n % 9 == 4    ? Outcome::Abandoned
                   : n % 13 == 6 ? Outcome::Interrupted
                                 : Outcome::Completed;
    coil.started = started;
    coil.ended = started + 3min + (n % 4) * 1s;
    coil.numCoils = 8;
    coil.direction = n % 2;
    coil.layers = 12;
    coil.home = 1.5f;
    coil.tensions = {40, 45};
    coil.rows = 120;
    coil.rowsStreamed = 120;
    coil.rowsSentAgain = n % 5 == 0 ? 2 : 0;
    coil.rowsStale = n % 11 == 0 ? 1 : 0;
    coil.linkFaults = n % 5 == 0 ? 1 : 0;
    if (n % 17 == 0) coil.driveErrors = {42};
    coil.marks.push_back({started + 10s, journal::CoilMarkKind::CycleStart});
    if (n % 5 == 0) {
      coil.marks.push_back({started + 60s, journal::CoilMarkKind::Stop});
      coil.marks.push_back({started + 90s, journal::CoilMarkKind::Resume});
    }
    addEvent(started, EventKind::Command, "RUN COIL", n);
    addEvent(started + 10s, EventKind::Command, "Cycle Start", n);
    if (n % 5 == 0) addEvent(started + 30s, EventKind::Link, "no reply", n, 3);
    if (n % 17 == 0) addEvent(started + 50s, EventKind::DriveError, "drive error 42", n, 1, 42);
    coils.push_back(coil);
  }
  coils.back().outcome = Outcome::Running;
  coils.back().ended.reset();
}

Status SampleJournal::Write(const std::string& path) const {
  rig::JournalBuilder builder;
  if (Status created = builder.Create(path); !created) return created;
  if (Status begun = builder.Begin(); !begun) return begun;
  for (const CoilRecord& coil : coils) {
    if (Status added = builder.AddCoil(coil); !added) return added;
  }
  for (const EventRecord& event : events) {
    if (Status added = builder.AddEvent(event); !added) return added;
  }
  return builder.Commit();
}

std::vector<std::int64_t> SampleJournal::Coils(
    const std::function<bool(const CoilRecord&)>& selects) const {
  std::vector<std::int64_t> numbers;
  for (auto coil = coils.rbegin(); coil != coils.rend(); ++coil) {
    if (selects(*coil)) numbers.push_back(coil->number);
  }
  return numbers;
}

std::vector<std::int64_t> SampleJournal::Events(
    const std::function<bool(const EventRecord&)>& selects) const {
  std::vector<std::int64_t> ids;
  for (auto event = events.rbegin(); event != events.rend(); ++event) {
    if (selects(*event)) ids.push_back(event->id);
  }
  return ids;
}

}  // namespace windrel::testing
