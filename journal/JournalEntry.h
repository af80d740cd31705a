// What the station hands the production journal: a coil's start, its marks and tallies, its
// end, the events of the machine, and the live values of every poll. Entries are plain values, made
// wherever something happened (the window's thread, the drive thread) and written later by the
// journal's writer.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace windrel::journal {

using Clock = std::chrono::system_clock;
using Time = Clock::time_point;

// How a coil ended. The names are what files, the command line and the plant link read.
enum class Outcome {
  Running,      // not ended yet
  Completed,    // the drive reported it finished
  Abandoned,    // RUN COIL was pressed again before it completed
  Interrupted,  // the station closed or died while it ran
};
std::string_view OutcomeName(Outcome outcome);  // "running", "completed", ...
std::optional<Outcome> OutcomeFromName(std::string_view name);

// RUN COIL pressed: a new coil record. Any coil still running is abandoned by it.
struct CoilStarted {
  Time time;
  std::string recipe;          // the recipe's name as chosen ("" when the grid was never saved)
  std::vector<std::byte> krm;  // the recipe as RUN COIL sent it, in its .krm file form
  std::int32_t numCoils = 0;
  std::int32_t direction = 0;
  std::int32_t layers = 0;
  float home = 0.0f;
  std::vector<std::int32_t> tensions;
  std::int32_t rows = 0;  // rows of the recipe
};

// A step of the running coil's cycle.
enum class CoilMarkKind { CycleStart, Stop, Resume };
std::string_view CoilMarkName(CoilMarkKind kind);  // "cycle_start", "stop", "resume"
struct CoilMark {
  Time time;
  CoilMarkKind kind;
};

// Rows of the running coil, counted as they happen.
enum class RowTally {
  Streamed,   // a row written into the drive's queue
  SentAgain,  // a row written again after a failed exchange
};
struct CoilRows {
  RowTally tally;
  std::int32_t count = 1;
};

// The running coil ended (Completed or Interrupted; Abandoned comes with the next CoilStarted).
struct CoilEnded {
  Time time;
  Outcome outcome = Outcome::Completed;
};

// The kinds of events. The names are a contract like the outcome names.
enum class EventKind {
  Link,          // the drive link's change: "no reply", "refused", "port gone", "back", ...
  DriveError,    // an error code the drive raised (code holds it)
  StaleRow,      // a row the drive reached before it was delivered (code holds the row)
  Message,       // a message shown to the operator, its text
  Command,       // an operator's command: RUN COIL, Cycle Start, Stop, Resume, Home, ...
  Login,         // an administrator's login, accepted or refused (never the word typed)
  Settings,      // settings saved
  Associations,  // associations applied or imported
  Recipe,        // a recipe saved, deleted or imported
  Station,       // the station's start, close, recovery from a crash; the journal's own troubles
};
std::string_view EventKindName(EventKind kind);  // "link", "drive_error", "stale_row", ...
std::optional<EventKind> EventKindFromName(std::string_view name);

struct Event {
  Time time;
  EventKind kind = EventKind::Station;
  std::string text;
  // The drive error code; the stale row; for a link change 1 for a fault and 0 for the link
  // back. 0 otherwise.
  std::int64_t code = 0;
};

// The live values one poll read, in the units the operator reads them, for the trends. A read
// that failed leaves its value out: the trend shows a gap there, never a zero. The journal
// files it under the coil running when it is written, as it does events.
struct Sample {
  Time time;
  std::optional<float> spindleSpeed{};      // rpm
  std::optional<float> spindlePosition{};   // turns
  std::optional<float> layer{};             // the layer being wound
  std::optional<float> traversePosition{};  // inches
  std::optional<float> traverseSpeed{};     // inches a minute
  std::optional<std::int32_t> currentRow{};
};

// The streams the plant link forwards, by the name their mark is kept under.
inline constexpr const char* COIL_STREAM = "coil";
inline constexpr const char* EVENT_STREAM = "event";

// How far the plant's broker acknowledged a stream: every coil with a number up to `upto`, or
// every event with an id up to `upto`, that event with `count` repeats of its burst (the newest
// event row may still grow, and is sent again when it does). A mark never moves backwards: one
// behind the kept one changes nothing.
struct Forwarded {
  std::string stream;  // COIL_STREAM or EVENT_STREAM
  std::int64_t upto = 0;
  std::int64_t count = 0;
};

using Entry = std::variant<CoilStarted, CoilMark, CoilRows, CoilEnded, Event, Sample, Forwarded>;

}  // namespace windrel::journal
