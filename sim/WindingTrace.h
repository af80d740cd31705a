// What the winding program tells its trace: the commands it received, the rows it took from
// the queue (and which of them were stale), stops, completions, the program pulse and errors.
// The events go to the simulator's JSON-lines trace file beside the exchanges, told apart by
// their "event" member, and are kept in memory for tests together with running counters.
#pragma once

#include <string>

namespace windrel::sim {

// Kinds of events, as the "event" member names them.
inline constexpr const char* EVENT_COMMAND = "command";
inline constexpr const char* EVENT_ROW = "row";
inline constexpr const char* EVENT_STALE_ROW = "stale-row";
inline constexpr const char* EVENT_STOP_LINE = "stop-line";
inline constexpr const char* EVENT_COIL_COMPLETE = "coil-complete";
inline constexpr const char* EVENT_HOME_DONE = "home-done";
inline constexpr const char* EVENT_PULSE_LOST = "pulse-lost";
inline constexpr const char* EVENT_PULSE_BACK = "pulse-back";
inline constexpr const char* EVENT_ERROR = "error";

// Commands, as the "command" member names them.
inline constexpr const char* COMMAND_CYCLE_START = "cycle-start";
inline constexpr const char* COMMAND_CYCLE_STOP = "cycle-stop";
inline constexpr const char* COMMAND_CYCLE_RESUME = "cycle-resume";
inline constexpr const char* COMMAND_HOME = "home";
inline constexpr const char* COMMAND_MODE = "mode";
inline constexpr const char* COMMAND_DATA_READY = "data-ready";
inline constexpr const char* COMMAND_JOG = "jog";
// A value in a command register that is no command of it (as 3 in Cycle Start's).
inline constexpr const char* COMMAND_UNKNOWN = "unknown";

struct WindingEvent {
  double seconds = 0;  // since the simulator started, as the exchanges' "t"
  std::string kind;
  // command: what was received, in which parameter, with which value, and whether the
  // program acted on it (and why not)
  std::string command;
  std::string parameter;
  long long value = 0;  // command: value written; error: code; coil-complete: rows;
                        // pulse-lost / pulse-back: milliseconds without a toggle
  bool acted = true;
  std::string reason;
  // row, stale-row, stop-line
  int row = -1;
  int slot = -1;
  bool stale = false;  // row
  int written = 0;     // stale-row: fields of the slot written since its previous use (0..4)
};

// One JSON line without its newline, with only the members the kind uses:
//   {"t": 1.250000, "event": "command", "command": "cycle-start", "parameter": "02.06",
//    "value": 1, "acted": true}
//   {"t": ..., "event": "row", "row": 4, "slot": 0, "stale": false}
//   {"t": ..., "event": "stale-row", "row": 4, "slot": 0, "written": 0}
//   {"t": ..., "event": "stop-line", "row": 5}
//   {"t": ..., "event": "coil-complete", "rows": 9}
//   {"t": ..., "event": "home-done"}
//   {"t": ..., "event": "pulse-lost", "quiet_ms": 2000}   (and "pulse-back")
//   {"t": ..., "event": "error", "code": 3}
std::string WindingEventLine(const WindingEvent& event);

struct WindingCounters {
  // Commands received, whether acted on or not.
  unsigned cycleStarts = 0;
  unsigned cycleStops = 0;
  unsigned cycleResumes = 0;
  unsigned homes = 0;
  unsigned modes = 0;
  unsigned dataReady = 0;
  unsigned jogs = 0;
  unsigned unknownCommands = 0;
  unsigned refusedCommands = 0;  // received but not acted on
  unsigned rowsTaken = 0;
  unsigned staleRows = 0;
  unsigned stopLines = 0;
  unsigned coilsCompleted = 0;
  unsigned pulseToggles = 0;
  unsigned pulseLosses = 0;
};

// {"cycle_starts": 1, ..., "pulse_losses": 0} for the control channel.
std::string WindingCountersJson(const WindingCounters& counters);

}  // namespace windrel::sim
