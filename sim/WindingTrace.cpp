/*
 * Turns winding events and counters into one-line JSON objects for the trace file and the control
 * channel. A small builder appends members to one string in the order they are called. It opens
 * the brace with the first member and closes it in Close. WindingEventLine always writes t and
 * event first, then only the members its kind uses, so a kind with no branch here, such as
 * home-done, gets just those two.
 */
#include "WindingTrace.h"

#include <cstdio>
#include <string_view>

#include "Trace.h"

namespace windrel::sim {

namespace {

class JsonObject {
 public:
  void Text(std::string_view name, std::string_view value) {
    Name(name);
    text_ += '"';
    text_ += JsonEscape(value);
    text_ += '"';
  }
  void Number(std::string_view name, long long value) {
    Name(name);
    text_ += std::to_string(value);
  }
  void Flag(std::string_view name, bool value) {
    Name(name);
    text_ += value ? "true" : "false";
  }
  void Seconds(std::string_view name, double seconds) {
    char buffer[32];
    // The value has six fixed decimals, so 1.25 is written as 1.250000.
    std::snprintf(buffer, sizeof buffer, "%.6f", seconds);
    Name(name);
    text_ += buffer;
  }
  // With no members the result is {}; otherwise this closes the brace that the first Name opened.
  std::string Close() { return text_.empty() ? "{}" : text_ + "}"; }

 private:
  void Name(std::string_view name) {
    // The first member opens the object with {" and later members are preceded by a comma and a
    // space.
    text_ += text_.empty() ? "{\"" : ", \"";
    text_ += name;
    text_ += "\": ";
  }

  std::string text_;
};

}  // namespace

std::string WindingEventLine(const WindingEvent& event) {
  JsonObject json;
  json.Seconds("t", event.seconds);
  json.Text("event", event.kind);
  // The kind is viewed as a string_view so that the comparisons below match the characters of the
  // EVENT_ constants, not their pointers.
  const std::string_view kind = event.kind;
  if (kind == EVENT_COMMAND) {
    json.Text("command", event.command);
    json.Text("parameter", event.parameter);
    json.Number("value", event.value);
    json.Flag("acted", event.acted);
    // The reason is written only for commands that were not acted on.
    if (!event.acted) json.Text("reason", event.reason);
  } else if (kind == EVENT_ROW) {
    json.Number("row", event.row);
    json.Number("slot", event.slot);
    json.Flag("stale", event.stale);
  } else if (kind == EVENT_STALE_ROW) {
    json.Number("row", event.row);
    json.Number("slot", event.slot);
    json.Number("written", event.written);
  } else if (kind == EVENT_STOP_LINE) {
    json.Number("row", event.row);
  } else if (kind == EVENT_COIL_COMPLETE) {
    // A coil-complete event carries its row count in value, so that count is written under rows.
    json.Number("rows", event.value);
  } else if (kind == EVENT_PULSE_LOST || kind == EVENT_PULSE_BACK) {
    json.Number("quiet_ms", event.value);
  } else if (kind == EVENT_ERROR) {
    json.Number("code", event.value);
  }
  return json.Close();
}

std::string WindingCountersJson(const WindingCounters& c) {
  JsonObject json;
  json.Number("cycle_starts", c.cycleStarts);
  json.Number("cycle_stops", c.cycleStops);
  json.Number("cycle_resumes", c.cycleResumes);
  json.Number("homes", c.homes);
  json.Number("modes", c.modes);
  json.Number("data_ready", c.dataReady);
  json.Number("jogs", c.jogs);
  json.Number("unknown_commands", c.unknownCommands);
  json.Number("refused_commands", c.refusedCommands);
  json.Number("rows_taken", c.rowsTaken);
  json.Number("stale_rows", c.staleRows);
  json.Number("stop_lines", c.stopLines);
  json.Number("coils_completed", c.coilsCompleted);
  json.Number("pulse_toggles", c.pulseToggles);
  json.Number("pulse_losses", c.pulseLosses);
  return json.Close();
}

}  // namespace windrel::sim
