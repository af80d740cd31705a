/*
 * Simulates the drive's winding program for a station that talks to it only through drive
 * registers. OnStart seeds state from the table; each OnWrite or Tick takes the lock, advances
 * motion to the present, reacts to the written register, then recomputes speeds and publishes them
 * back. In each interval motion follows exactly one branch: winding rows, homing, or jogging,
 * chosen by phase_, homing_ and JogAllowed. A row's data is read from its queue slot at the moment
 * the row begins, and written_ records which fields were refilled, so a row taken from a partly
 * refilled slot is reported stale. Every command and transition becomes a WindingEvent, kept in
 * memory and appended to the trace, timed from epoch_.
 */
#include "WindingProgram.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>

namespace windrel::sim {

namespace {

// One bit per row field; a slot counts as fully refilled only when written_ equals this mask, e.g.
// 31 with ROW_FIELDS of 5.
constexpr unsigned FULL_SLOT = (1u << ROW_FIELDS) - 1;

// The register's value as a whole number, whatever number of decimals the drive shows it with.
long long Whole(const ParameterTable& table, ParameterId id) {
  const Parameter& p = table.At(id);
  // A parameter the table lacks reads as 0, which Command treats as a cleared register.
  if (!p.exists) return 0;
  long long value = p.raw;
  // Integer division truncates toward zero, e.g. raw -1234 with 2 decimals gives -12.
  for (int i = 0; i < p.decimals; ++i) value /= 10;
  return value;
}

// Puts a whole number in a register; a register that cannot take it keeps what it holds.
void SetWhole(ParameterTable& table, ParameterId id, long long value) {
  char text[32];
  // The sign is always written explicitly; SetText decides whether the value is taken, and its
  // result is ignored here.
  std::snprintf(text, sizeof text, value >= 0 ? "+%lld" : "%lld", value);
  (void)table.SetText(id, text);
}

// A scaled quantity as the drive keeps it: truncated toward zero, inside 32 bits.
long long Scaled(double value, double scale) {
  const double scaled = std::trunc(value * scale);
  // NaN or infinity publishes as 0; finite values beyond 32 bits saturate at the nearest limit
  // instead.
  if (!std::isfinite(scaled)) return 0;
  if (scaled > INT32_MAX) return INT32_MAX;
  if (scaled < INT32_MIN) return INT32_MIN;
  return static_cast<long long>(scaled);
}

double Sign(double value) {
  return value > 0 ? 1.0 : value < 0 ? -1.0 : 0.0;
}

// A scale that is not a positive number would stop time or run it backwards.
WindingOptions Sane(WindingOptions options) {
  // The negated test also catches NaN, because NaN > 0 is false.
  if (!(options.timeScale > 0) || !std::isfinite(options.timeScale)) options.timeScale = 1.0;
  return options;
}

}  // namespace

WindingProgram::WindingProgram(WindingRegisters registers, WindingOptions options)
    : registers_(registers), options_(Sane(std::move(options))) {
  // The program's clock gives the times until OnStart resets all three to the drive's start time.
  epoch_ = last_ = lastToggle_ = Now();
}

Status WindingProgram::OpenTrace(const std::string& path) {
  // Locked because Emit writes trace_ from the other entry points.
  std::lock_guard<std::mutex> lock(mutex_);
  std::string error;
  if (!trace_.Open(path, &error)) return Status::Failure(error);
  return Status::Ok();
}

WindingProgram::Clock::time_point WindingProgram::Now() const {
  // An injected clock lets tests fix the times of writes; ticks pass their own time.
  return options_.clock ? options_.clock() : Clock::now();
}

double WindingProgram::SecondsOf(Clock::time_point when) const {
  // Event times are seconds since epoch_, which OnStart resets.
  return std::chrono::duration<double>(when - epoch_).count();
}

void WindingProgram::Emit(WindingEvent event) {
  trace_.AppendLine(WindingEventLine(event));
  events_.push_back(std::move(event));
}

void WindingProgram::EmitCommand(const char* command, ParameterId id, long long value,
                                 const std::string& why, Clock::time_point when) {
  WindingEvent event;
  event.seconds = SecondsOf(when);
  event.kind = EVENT_COMMAND;
  event.command = command;
  event.parameter = FormatParameterId(id);
  event.value = value;
  // An empty reason means the command acted; any reason marks it refused and counts it.
  event.acted = why.empty();
  event.reason = why;
  if (!event.acted) ++counters_.refusedCommands;
  Emit(std::move(event));
}

void WindingProgram::OnStart(ParameterTable& table, Clock::time_point started) {
  std::lock_guard<std::mutex> lock(mutex_);
  // All three times restart here, so the first Advance measures from the drive's start and no
  // pulse age builds up before it.
  epoch_ = last_ = lastToggle_ = started;
  // Whatever the registers were given before the drive came up is the state it starts in.
  manual_ = Whole(table, registers_.mode) == 1;
  for (std::size_t i = 0; i < jog_.size(); ++i) jog_[i] = Whole(table, registers_.jog[i]) != 0;
  pulseValue_ = Whole(table, registers_.pulse);
  // -1 means no row is being wound.
  SetWhole(table, registers_.currentRow, -1);
  // Speeds are computed before Publish, so jog bits that were already set show up in the live
  // registers immediately.
  UpdateSpeeds(table);
  Publish(table);
}

void WindingProgram::Tick(ParameterTable& table, Clock::time_point now) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Motion first, then pulse age, then speeds, so that the published values describe the state at
  // `now`.
  Advance(table, now);
  WatchPulse(now);
  UpdateSpeeds(table);
  Publish(table);
}

void WindingProgram::OnWrite(ParameterTable& table, ParameterId id) {
  std::lock_guard<std::mutex> lock(mutex_);
  const Clock::time_point now = Now();
  // The motion up to the write ran under the old commands.
  Advance(table, now);
  // Read in whole units, so command values compare directly against 1, 2 and 4.
  const long long value = Whole(table, id);

  // The checks below are independent: one parameter that serves several roles is handled by each
  // role it matches.
  Command(table, id, value, now);
  if (id == registers_.mode) Mode(id, value, now);
  for (std::size_t i = 0; i < registers_.jog.size(); ++i) {
    if (id == registers_.jog[i]) JogBit(i, id, value, now);
  }
  if (id == registers_.pulse) Pulse(value, now);
  for (std::size_t k = 0; k < registers_.queue.size(); ++k) {
    // Queue index k maps to slot k / ROW_FIELDS and field k % ROW_FIELDS; with 5 fields, index 7
    // is slot 1, field 2.
    if (id == registers_.queue[k]) Refill(static_cast<int>(k / ROW_FIELDS), k % ROW_FIELDS);
  }
  UpdateSpeeds(table);
  Publish(table);
}

// The command registers may share one parameter (their values differ: 1, 2, 4), so a write
// is matched against every command that lives in the parameter written.
void WindingProgram::Command(ParameterTable& table, ParameterId id, long long value,
                             Clock::time_point when) {
  if (value == 0) return;  // a cleared register is no command
  bool commandRegister = false;
  bool done = false;
  // match flags any command register the write hits, but only the first role whose value fits
  // fires; done stops a later role, e.g. dataReady, which also expects 1, from firing on the same
  // write.
  const auto match = [&](ParameterId reg, long long wanted) {
    if (!(id == reg)) return false;
    commandRegister = true;
    if (done || value != wanted) return false;
    done = true;
    return true;
  };
  if (match(registers_.cycleStart, 1)) StartCycle(table, id, value, when);
  if (match(registers_.cycleStop, 2)) StopCycle(id, value, when);
  if (match(registers_.cycleResume, 4)) ResumeCycle(table, id, value, when);
  if (match(registers_.dataReady, 1)) DataReady(id, value, when);
  if (match(registers_.home, 1)) Home(table, id, value, when);
  // Writes to registers that are not command registers are left as written.
  if (!commandRegister) return;
  // An unmatched value on a command register is counted and logged; in both cases the register is
  // then cleared so the station sees the command taken.
  if (!done) {
    ++counters_.unknownCommands;
    EmitCommand(COMMAND_UNKNOWN, id, value, "no command of this register has that value", when);
  }
  (void)table.SetRaw(id, 0);
}

// The slot of the row being wound (or held) is still in use: what is written there now cannot
// be the row four on, which is due only after this one is done. So such a write does not count
// as a refill; it is what a station does that starts the cycle before refilling the queue, and
// the drive would then wind the refill's data as the row four on.
void WindingProgram::Refill(int slot, std::size_t field) {
  const bool inUse =
      phase_ != WindingPhase::Idle && currentRow_ >= 0 && currentRow_ % QUEUE_SLOTS == slot;
  // Bits accumulate until BeginRow reads the slot and clears it.
  if (!inUse) written_[slot] |= 1u << field;
}

void WindingProgram::StartCycle(ParameterTable& table, ParameterId id, long long value,
                                Clock::time_point when) {
  ++counters_.cycleStarts;
  // The row count is read at the moment of the command; the checks run in order and the first
  // reason found is the one reported.
  const long long rows = Whole(table, registers_.rowCount);
  std::string why;
  if (phase_ == WindingPhase::Winding) {
    why = "the cycle is already running";
  } else if (!armed_) {
    why = "no data in place: control 17 was not set to 1 since the last coil";
  } else if (rows <= 0) {
    why = "the number of rows (16-A) is " + std::to_string(rows);
  }
  EmitCommand(COMMAND_CYCLE_START, id, value, why, when);
  if (!why.empty()) return;
  // A cycle starts with the spindle at 0 on layer 0, moving forward; the traverse keeps its
  // position and any homing is cancelled.
  homing_ = false;
  spindlePosition_ = 0;
  layer_ = 0;
  layerTurns_ = 0;
  traverseDirection_ = 1;
  BeginRow(table, 0, when);
}

void WindingProgram::StopCycle(ParameterId id, long long value, Clock::time_point when) {
  ++counters_.cycleStops;
  // Stopping while idle or held is logged as refused, yet homing_ is still cleared below.
  const bool running = phase_ == WindingPhase::Winding || homing_;
  EmitCommand(COMMAND_CYCLE_STOP, id, value, running ? "" : "nothing is running", when);
  if (phase_ == WindingPhase::Winding) {
    // With heldAtStopLine_ false, a later resume continues this row instead of skipping past it.
    phase_ = WindingPhase::Held;
    heldAtStopLine_ = false;
  }
  homing_ = false;
}

void WindingProgram::ResumeCycle(ParameterTable& table, ParameterId id, long long value,
                                 Clock::time_point when) {
  ++counters_.cycleResumes;
  // The station may set the current-row register while held, because Publish writes it only while
  // winding.
  const long long target = Whole(table, registers_.currentRow);
  const long long rows = Whole(table, registers_.rowCount);
  std::string why;
  if (phase_ != WindingPhase::Held) {
    why = phase_ == WindingPhase::Winding ? "the cycle is running" : "no cycle is held";
  } else if (homing_) {
    why = "the traverse is homing";
  } else if (target != currentRow_ && (target < 0 || target >= rows)) {
    why = "the current-row register holds " + std::to_string(target) + ", not a row 0.." +
          std::to_string(rows - 1);
  }
  EmitCommand(COMMAND_CYCLE_RESUME, id, value, why, when);
  if (!why.empty()) return;
  // A new target restarts at that row; a stop line moves on to the next row or completes the coil;
  // otherwise the held row continues with its turns done kept.
  if (target != currentRow_) {
    BeginRow(table, static_cast<int>(target), when);
  } else if (heldAtStopLine_) {
    // The operator has seen the stop line: go on behind it.
    if (currentRow_ + 1 >= rows) {
      Complete(table, rows, when);
    } else {
      BeginRow(table, currentRow_ + 1, when);
    }
  } else {
    phase_ = WindingPhase::Winding;
  }
}

void WindingProgram::Home(ParameterTable& table, ParameterId id, long long value,
                          Clock::time_point when) {
  ++counters_.homes;
  const std::string why = phase_ == WindingPhase::Winding ? "the cycle is running" : "";
  EmitCommand(COMMAND_HOME, id, value, why, when);
  if (!why.empty()) return;
  // Thousandths of an inch become inches, e.g. 1500 gives 1.5.
  homeTarget_ = static_cast<double>(Whole(table, registers_.homePosition)) / 1000.0;
  homing_ = true;
  // A zero interval moves nothing, but if the traverse already sits at the target, homing ends and
  // EVENT_HOME_DONE is logged at once.
  MoveHome(when, 0);
}

void WindingProgram::DataReady(ParameterId id, long long value, Clock::time_point when) {
  ++counters_.dataReady;
  EmitCommand(COMMAND_DATA_READY, id, value, "", when);
  // Stays set until Complete clears it; StartCycle refuses to run without it.
  armed_ = true;
}

void WindingProgram::Mode(ParameterId id, long long value, Clock::time_point when) {
  ++counters_.modes;
  const bool known = value == 0 || value == 1;
  EmitCommand(COMMAND_MODE, id, value, known ? "" : "the mode is 0 (auto) or 1 (manual)", when);
  // Any other value is logged as refused and leaves the mode unchanged.
  if (known) manual_ = value == 1;
}

void WindingProgram::JogBit(std::size_t bit, ParameterId id, long long value,
                            Clock::time_point when) {
  ++counters_.jogs;
  // The bit is stored even when refused, so the jog takes effect as soon as JogAllowed becomes
  // true.
  jog_[bit] = value != 0;
  std::string why;
  if (value != 0 && !JogAllowed()) {
    why = !manual_                          ? "not in manual mode"
          : phase_ == WindingPhase::Winding ? "the cycle is running"
                                            : "homing";
  }
  EmitCommand(COMMAND_JOG, id, value, why, when);
}

void WindingProgram::Pulse(long long value, Clock::time_point when) {
  // Only a change of value counts as a toggle; rewriting the same value does not refresh
  // lastToggle_.
  if (value == pulseValue_) return;
  pulseValue_ = value;
  ++counters_.pulseToggles;
  if (pulseLost_) {
    WindingEvent event;
    event.seconds = SecondsOf(when);
    event.kind = EVENT_PULSE_BACK;
    // The gap in milliseconds since the previous toggle, i.e. how long the pulse was gone.
    event.value = std::chrono::duration_cast<std::chrono::milliseconds>(when - lastToggle_).count();
    Emit(std::move(event));
    pulseLost_ = false;
  }
  pulseSeen_ = true;
  lastToggle_ = when;
}

void WindingProgram::WatchPulse(Clock::time_point now) {
  // Watching starts after the first toggle, reports each loss once, and is off when the timeout is
  // not positive.
  if (!pulseSeen_ || pulseLost_ || options_.pulseTimeout.count() <= 0) return;
  // E.g. with a 2000 ms timeout and the last toggle at 1.0 s, a tick at 3.0 s reports the loss
  // with value 2000.
  if (now - lastToggle_ < options_.pulseTimeout) return;
  pulseLost_ = true;
  ++counters_.pulseLosses;
  WindingEvent event;
  event.seconds = SecondsOf(now);
  event.kind = EVENT_PULSE_LOST;
  event.value = std::chrono::duration_cast<std::chrono::milliseconds>(now - lastToggle_).count();
  Emit(std::move(event));
}

void WindingProgram::Advance(ParameterTable& table, Clock::time_point now) {
  // Times not later than last_ are ignored, so late ticks or writes never run motion backwards.
  if (now <= last_) return;
  const Clock::time_point from = last_;
  last_ = now;
  // Winding and homing rates are already in real seconds; only the jog converts to machine time,
  // e.g. 10 ms real at timeScale 0.05 is 0.2 s of machine time.
  const double real = std::chrono::duration<double>(now - from).count();
  if (phase_ == WindingPhase::Winding) {
    WindRows(table, from, real);
  } else if (homing_) {
    MoveHome(from, real);
  } else if (JogAllowed()) {
    Jog(table, real / options_.timeScale);
  }
}

double WindingProgram::RealTurnsPerSecond() const {
  if (options_.rowTime.count() > 0) {
    // With rowTime set, every row lasts rowTime: 200 turns over 2000 ms is 100 turns per real
    // second.
    return row_.turns / std::chrono::duration<double>(options_.rowTime).count();
  }
  // Otherwise machine turns per second scaled to real time: 600 rpm at timeScale 0.05 is 200 turns
  // per real second.
  return row_.rpm / 60.0 / options_.timeScale;
}

// Rows shorter than the interval are finished one after the other inside it, each taken from
// its slot at the moment the one before it ends.
void WindingProgram::WindRows(ParameterTable& table, Clock::time_point from, double realSeconds) {
  double used = 0;
  while (phase_ == WindingPhase::Winding && used < realSeconds) {
    const double rate = RealTurnsPerSecond();
    // Real seconds still needed to finish the current row at this row's rate.
    const double need = (row_.turns - row_.done) / rate;
    if (need > realSeconds - used) {
      Wind((realSeconds - used) * rate);
      return;
    }
    Wind(row_.turns - row_.done);
    used += need;
    // The row ends at its exact moment inside the interval; FinishRow may begin the next row or
    // complete the coil, and a stop line or completion leaves Winding and ends the loop.
    FinishRow(table, from + std::chrono::duration_cast<Clock::duration>(
                                std::chrono::duration<double>(used)));
  }
}

void WindingProgram::Wind(double turns) {
  row_.done += turns;
  spindlePosition_ += turns;
  const double layer = row_.turnsPerLayer;
  // Without a layer length, the traverse moves in one direction and never reverses.
  if (layer <= 0) {
    traversePosition_ += traverseDirection_ * row_.pitch * turns;
    return;
  }
  const double room = std::max(0.0, layer - layerTurns_);
  // The turns fit within the current layer, so there is no reversal.
  if (turns < room) {
    traversePosition_ += traverseDirection_ * row_.pitch * turns;
    layerTurns_ += turns;
    return;
  }
  // The traverse turns back at the end of every layer; two whole layers bring it back.
  traversePosition_ += traverseDirection_ * row_.pitch * room;
  traverseDirection_ = -traverseDirection_;
  ++layer_;
  double rest = turns - room;
  // Whole layers after the first boundary; e.g. layer 10, 8 turns done, 25 more: 2 turns reach the
  // boundary, whole is 2 and nets zero, and the last 3 turns move back, leaving layerTurns_ at 3.
  const double whole = std::floor(rest / layer);
  layer_ += static_cast<int>(whole);
  // An odd count of whole layers leaves one layer of travel in the current direction and flips the
  // direction once more.
  if (std::fmod(whole, 2.0) != 0) {
    traversePosition_ += traverseDirection_ * row_.pitch * layer;
    traverseDirection_ = -traverseDirection_;
  }
  rest -= whole * layer;
  traversePosition_ += traverseDirection_ * row_.pitch * rest;
  layerTurns_ = rest;
}

void WindingProgram::MoveHome(Clock::time_point from, double realSeconds) {
  // At 60 in/min and timeScale 0.05 this is 20 inches per real second.
  const double speed = HOME_IN_PER_MIN / 60.0 / options_.timeScale;  // inches per real second
  const double distance = homeTarget_ - traversePosition_;
  // The target lies farther than this interval covers, so the traverse moves the full step without
  // arriving.
  if (std::fabs(distance) > speed * realSeconds) {
    traversePosition_ += Sign(distance) * speed * realSeconds;
    return;
  }
  traversePosition_ = homeTarget_;
  homing_ = false;
  WindingEvent event;
  event.seconds = SecondsOf(from + std::chrono::duration_cast<Clock::duration>(
                                       std::chrono::duration<double>(std::fabs(distance) / speed)));
  event.kind = EVENT_HOME_DONE;
  Emit(std::move(event));
}

void WindingProgram::Jog(ParameterTable& table, double machineSeconds) {
  // Bools subtract to -1, 0 or 1: bits 2 and 3 drive the spindle forward and back, bits 0 and 1
  // the traverse, and opposite bits cancel.
  spindlePosition_ += (jog_[2] - jog_[3]) * JOG_SPINDLE_RPM / 60.0 * machineSeconds;
  traversePosition_ += (jog_[0] - jog_[1]) * JOG_TRAVERSE_IN_PER_MIN / 60.0 * machineSeconds;
  // The traverse is clamped only when both limits are present and low < high, in thousandths of an
  // inch.
  if (registers_.traverseMin && registers_.traverseMax) {
    const double low = static_cast<double>(Whole(table, *registers_.traverseMin)) / 1000.0;
    const double high = static_cast<double>(Whole(table, *registers_.traverseMax)) / 1000.0;
    if (low < high) traversePosition_ = std::clamp(traversePosition_, low, high);
  }
}

void WindingProgram::BeginRow(ParameterTable& table, int row, Clock::time_point when) {
  // Rows reuse slots cyclically, e.g. row 5 with 4 slots takes slot 1.
  const int slot = row % QUEUE_SLOTS;
  const unsigned written = written_[slot];
  // Cleared so that refills meant for the row QUEUE_SLOTS later start counting from zero.
  written_[slot] = 0;
  Row next;
  next.row = row;
  for (int f = 0; f < ROW_FIELDS; ++f) {
    next.fields[f] = Whole(table, registers_.queue[slot * ROW_FIELDS + f]);
  }
  // Scales per field: position in tenths of a turn, pitch in 1/10000 inch, rpm in tenths (sign
  // dropped), turns per layer in tenths, end move in thousandths of an inch.
  const double position = static_cast<double>(next.fields[0]) / 10.0;
  next.pitch = static_cast<double>(next.fields[1]) / 10000.0;
  next.rpm = std::fabs(static_cast<double>(next.fields[2]) / 10.0);
  if (next.rpm <= 0) next.rpm = DEFAULT_SPINDLE_RPM;
  next.turnsPerLayer = std::max(0.0, static_cast<double>(next.fields[3]) / 10.0);
  next.movePosition = static_cast<double>(next.fields[4]) / 1000.0;
  // The station marks a stop with a Position of -1 (sent as -10 to -19).
  next.stopLine = next.fields[0] / 10 == -1;
  // Position is where the spindle ends the row; a row that lies behind winds one layer.
  if (position > spindlePosition_) {
    // E.g. a Position of 250 is 25.0 turns; with the spindle at 20 the row winds 5 turns.
    next.turns = position - spindlePosition_;
  } else if (next.turnsPerLayer > 0) {
    next.turns = next.turnsPerLayer;
  } else {
    next.turns = 1;
  }
  row_ = next;
  currentRow_ = row;
  // The new row is published right away, even when the row turns out to be a stop line.
  SetWhole(table, registers_.currentRow, row);

  // Stale unless all fields were refilled since the slot's last row; slots never written since
  // construction are stale too.
  const bool stale = written != FULL_SLOT;
  ++counters_.rowsTaken;
  WindingEvent taken;
  taken.seconds = SecondsOf(when);
  taken.kind = EVENT_ROW;
  taken.row = row;
  taken.slot = slot;
  taken.stale = stale;
  // EVENT_ROW is always logged; a stale row adds a second event carrying the count of fields that
  // were refilled.
  Emit(taken);
  if (stale) {
    ++counters_.staleRows;
    taken.kind = EVENT_STALE_ROW;
    taken.written = std::popcount(written);
    Emit(taken);
  }

  // A stop-line row is not wound: the cycle holds, and ResumeCycle moves past it.
  if (next.stopLine) {
    phase_ = WindingPhase::Held;
    heldAtStopLine_ = true;
    ++counters_.stopLines;
    WindingEvent stop;
    stop.seconds = SecondsOf(when);
    stop.kind = EVENT_STOP_LINE;
    stop.row = row;
    Emit(std::move(stop));
    return;
  }
  phase_ = WindingPhase::Winding;
  heldAtStopLine_ = false;
}

void WindingProgram::FinishRow(ParameterTable& table, Clock::time_point when) {
  // The end move is a jump to its position; 0 means no move.
  if (row_.movePosition != 0) traversePosition_ = row_.movePosition;
  const long long rows = Whole(table, registers_.rowCount);
  // The row count is read fresh, so changing it mid-cycle decides where the coil ends.
  if (currentRow_ + 1 >= rows) {
    Complete(table, rows, when);
  } else {
    BeginRow(table, currentRow_ + 1, when);
  }
}

void WindingProgram::Complete(ParameterTable& table, long long rows, Clock::time_point when) {
  // Disarming makes the next StartCycle wait for a new data-ready command.
  phase_ = WindingPhase::Idle;
  heldAtStopLine_ = false;
  armed_ = false;
  currentRow_ = -1;
  SetWhole(table, registers_.currentRow, -1);
  SetWhole(table, registers_.coilComplete, 1);
  ++counters_.coilsCompleted;
  WindingEvent event;
  event.seconds = SecondsOf(when);
  event.kind = EVENT_COIL_COMPLETE;
  event.value = rows;
  Emit(std::move(event));
}

bool WindingProgram::JogAllowed() const {
  // Held counts as allowed, so the traverse can be jogged while a cycle is held.
  return manual_ && phase_ != WindingPhase::Winding && !homing_;
}

void WindingProgram::UpdateSpeeds(const ParameterTable& table) {
  spindleSpeed_ = 0;
  traverseSpeed_ = 0;
  if (phase_ == WindingPhase::Winding) {
    spindleSpeed_ = row_.rpm;
    // Inches per turn times turns per minute gives inches per minute, signed by the traverse
    // direction.
    traverseSpeed_ = traverseDirection_ * row_.pitch * row_.rpm;
  } else if (homing_) {
    // A constant homing speed toward the target, or 0 once the traverse is there.
    traverseSpeed_ = Sign(homeTarget_ - traversePosition_) * HOME_IN_PER_MIN;
  } else if (JogAllowed()) {
    spindleSpeed_ = (jog_[2] - jog_[3]) * JOG_SPINDLE_RPM;
    traverseSpeed_ = (jog_[0] - jog_[1]) * JOG_TRAVERSE_IN_PER_MIN;
    if (registers_.traverseMin && registers_.traverseMax) {
      const double low = static_cast<double>(Whole(table, *registers_.traverseMin)) / 1000.0;
      const double high = static_cast<double>(Whole(table, *registers_.traverseMax)) / 1000.0;
      // A jog that pushes against a limit shows a speed of 0.
      const bool stuck = (traverseSpeed_ > 0 && traversePosition_ >= high) ||
                         (traverseSpeed_ < 0 && traversePosition_ <= low);
      if (low < high && stuck) traverseSpeed_ = 0;
    }
  }
}

void WindingProgram::Publish(ParameterTable& table) {
  // Scales match the row fields: speed in tenths of rpm, position in tenths of a turn, traverse in
  // thousandths of an inch, its speed in hundredths of an inch per minute.
  SetWhole(table, registers_.live[0], Scaled(spindleSpeed_, 10));
  SetWhole(table, registers_.live[1], Scaled(spindlePosition_, 10));
  SetWhole(table, registers_.live[2], layer_);
  SetWhole(table, registers_.live[3], Scaled(traversePosition_, 1000));
  SetWhole(table, registers_.live[4], Scaled(traverseSpeed_, 100));
  // The row being wound is the program's to show; while held the station may set it.
  if (phase_ == WindingPhase::Winding) SetWhole(table, registers_.currentRow, currentRow_);
}

std::optional<ProgramReply> WindingProgram::OnControl(ParameterTable& table,
                                                      const std::vector<std::string_view>& words) {
  // Empty input is left to other handlers without taking the lock.
  if (words.empty()) return std::nullopt;
  std::lock_guard<std::mutex> lock(mutex_);
  if (words[0] == "counters" && words.size() == 1) {
    return ProgramReply{true, WindingCountersJson(counters_)};
  }
  // Any other first word gets nullopt, so another handler may answer it.
  if (words[0] != "error") return std::nullopt;
  long long code = 0;
  const std::string_view text = words.size() == 2 ? words[1] : std::string_view{};
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), code);
  // The whole word must parse and fit in 32 bits; "3x" or "99999999999" is refused.
  if (words.size() != 2 || text.empty() || ec != std::errc{} || end != text.data() + text.size() ||
      code < INT32_MIN || code > INT32_MAX) {
    return ProgramReply{false, "error needs one code, a whole number (error 3)"};
  }
  char value[32];
  std::snprintf(value, sizeof value, code >= 0 ? "+%lld" : "%lld", code);
  // Uses SetText directly, unlike SetWhole, so a refusal reaches the caller with its reason.
  const WriteResult result = table.SetText(registers_.error, value);
  if (result != WriteResult::Accepted) {
    return ProgramReply{false, "cannot set the error register " +
                                   FormatParameterId(registers_.error) + ": " +
                                   DescribeWriteResult(result)};
  }
  WindingEvent event;
  // Control requests carry no time, so the event uses the program's clock.
  event.seconds = SecondsOf(Now());
  event.kind = EVENT_ERROR;
  event.value = code;
  Emit(std::move(event));
  return ProgramReply{true, "ok"};
}

WindingCounters WindingProgram::Counters() const {
  std::lock_guard<std::mutex> lock(mutex_);
  // Returned as a copy taken under the lock, consistent with the simulator thread's updates.
  return counters_;
}

std::vector<WindingEvent> WindingProgram::Events() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return events_;
}

WindingSnapshot WindingProgram::Snapshot() const {
  std::lock_guard<std::mutex> lock(mutex_);
  WindingSnapshot s;
  s.phase = phase_;
  s.heldAtStopLine = heldAtStopLine_;
  s.armed = armed_;
  s.manual = manual_;
  s.homing = homing_;
  s.currentRow = currentRow_;
  s.spindlePosition = spindlePosition_;
  s.traversePosition = traversePosition_;
  s.layer = layer_;
  return s;
}

}  // namespace windrel::sim
