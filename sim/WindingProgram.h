// The winding program of the drive's application module, as the station expects it to behave:
// it takes the station's commands from its command registers (and clears them), winds the
// recipe rows that the station queues in four slots of five registers, reports spindle and
// traverse in controls 1 to 5 and the row it winds in the current-row register, raises the
// coil-complete flag after the last row, and jogs and homes the traverse on request. Motion is
// plausible, not physical: what matters is that it is deterministic for given time points.
//
// Every entry point takes the program's own lock, so tests may read its counters while the
// simulator's thread drives it.
#pragma once

#include <array>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "DriveProgram.h"
#include "Status.h"
#include "Trace.h"
#include "WindingRegisters.h"
#include "WindingTrace.h"

namespace windrel::sim {

struct WindingOptions {
  // Real seconds per second of the machine: 0.05 winds twenty times faster than life. A value
  // that is not above 0 counts as 1.
  double timeScale = 1.0;
  // When not zero, every row lasts this long in real time, whatever its turns and speed.
  std::chrono::milliseconds rowTime{0};
  std::chrono::milliseconds tickPeriod{10};
  // Real time without a change of the program pulse after which the station counts as gone.
  std::chrono::milliseconds pulseTimeout{2000};
  // The program's clock for writes (ticks bring their own time); the steady clock when empty.
  std::function<std::chrono::steady_clock::time_point()> clock;
};

enum class WindingPhase { Idle, Winding, Held };

// What tests look at besides the registers.
struct WindingSnapshot {
  WindingPhase phase = WindingPhase::Idle;
  bool heldAtStopLine = false;
  bool armed = false;
  bool manual = false;
  bool homing = false;
  int currentRow = -1;
  double spindlePosition = 0;   // turns
  double traversePosition = 0;  // inches
  int layer = 0;
};

// Machine speeds of the plausible motion.
inline constexpr double DEFAULT_SPINDLE_RPM = 60.0;  // for a row that gives none
inline constexpr double JOG_SPINDLE_RPM = 60.0;
inline constexpr double JOG_TRAVERSE_IN_PER_MIN = 30.0;
inline constexpr double HOME_IN_PER_MIN = 60.0;

class WindingProgram final : public DriveProgram {
 public:
  using Clock = std::chrono::steady_clock;

  WindingProgram(WindingRegisters registers, WindingOptions options);

  // Appends the program's events to the trace file (the simulator's own, shared line by line).
  Status OpenTrace(const std::string& path);

  void OnStart(ParameterTable& table, Clock::time_point started) override;
  void OnWrite(ParameterTable& table, ParameterId id) override;
  std::chrono::milliseconds TickPeriod() const override { return options_.tickPeriod; }
  void Tick(ParameterTable& table, Clock::time_point now) override;
  // "error CODE" puts CODE in the error register; "counters" answers the counters as JSON.
  std::optional<ProgramReply> OnControl(ParameterTable& table,
                                        const std::vector<std::string_view>& words) override;

  WindingCounters Counters() const;
  std::vector<WindingEvent> Events() const;
  WindingSnapshot Snapshot() const;

 private:
  struct Row {
    int row = -1;
    std::array<long long, ROW_FIELDS> fields{};  // as sent: x10, x10000, x10, x10, x1000
    double turns = 0;
    double done = 0;
    double rpm = 0;
    double pitch = 0;          // inches per turn
    double turnsPerLayer = 0;  // 0: the traverse never turns back
    double movePosition = 0;   // inches; 0: no move at the end of the row
    bool stopLine = false;
  };

  Clock::time_point Now() const;
  double SecondsOf(Clock::time_point when) const;
  void Emit(WindingEvent event);
  void EmitCommand(const char* command, ParameterId id, long long value, const std::string& why,
                   Clock::time_point when);

  // Motion from the last point in time up to `now`.
  void Advance(ParameterTable& table, Clock::time_point now);
  void WindRows(ParameterTable& table, Clock::time_point from, double realSeconds);
  void Wind(double turns);
  void MoveHome(Clock::time_point from, double realSeconds);
  void Jog(ParameterTable& table, double machineSeconds);
  double RealTurnsPerSecond() const;

  void BeginRow(ParameterTable& table, int row, Clock::time_point when);
  void FinishRow(ParameterTable& table, Clock::time_point when);
  void Complete(ParameterTable& table, long long rows, Clock::time_point when);

  void Command(ParameterTable& table, ParameterId id, long long value, Clock::time_point when);
  void StartCycle(ParameterTable& table, ParameterId id, long long value, Clock::time_point when);
  void StopCycle(ParameterId id, long long value, Clock::time_point when);
  void ResumeCycle(ParameterTable& table, ParameterId id, long long value, Clock::time_point when);
  void Home(ParameterTable& table, ParameterId id, long long value, Clock::time_point when);
  void DataReady(ParameterId id, long long value, Clock::time_point when);
  void Mode(ParameterId id, long long value, Clock::time_point when);
  void JogBit(std::size_t bit, ParameterId id, long long value, Clock::time_point when);
  void Refill(int slot, std::size_t field);
  void Pulse(long long value, Clock::time_point when);
  void WatchPulse(Clock::time_point now);

  bool JogAllowed() const;
  void UpdateSpeeds(const ParameterTable& table);
  void Publish(ParameterTable& table);

  const WindingRegisters registers_;
  const WindingOptions options_;

  mutable std::mutex mutex_;
  TraceFile trace_;
  std::vector<WindingEvent> events_;
  WindingCounters counters_;

  Clock::time_point epoch_;
  Clock::time_point last_;

  WindingPhase phase_ = WindingPhase::Idle;
  bool heldAtStopLine_ = false;
  bool armed_ = false;
  bool manual_ = false;
  bool homing_ = false;
  double homeTarget_ = 0;
  std::array<bool, 4> jog_{};
  Row row_;
  int currentRow_ = -1;
  // Bit f of slot s: field f was refilled since the slot's row was last taken.
  std::array<unsigned, QUEUE_SLOTS> written_{};

  double spindlePosition_ = 0;
  double spindleSpeed_ = 0;  // rpm
  double traversePosition_ = 0;
  double traverseSpeed_ = 0;  // inches per minute
  int traverseDirection_ = 1;
  int layer_ = 0;
  double layerTurns_ = 0;  // turns wound in the current layer

  long long pulseValue_ = 0;
  bool pulseSeen_ = false;
  bool pulseLost_ = false;
  Clock::time_point lastToggle_;
};

}  // namespace windrel::sim
