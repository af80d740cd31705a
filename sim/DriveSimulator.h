// A drive on a pseudo-terminal: answers the parameter protocol at its serial address from a
// parameter table, paces its bytes like the real line, injects faults on request and keeps a
// trace of every exchange. It runs on a thread of its own between Start and Stop; every
// public member may be called from any thread.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "DriveProgram.h"
#include "FaultPlan.h"
#include "LineTiming.h"
#include "ParameterTable.h"
#include "PseudoTerminal.h"
#include "RequestParser.h"
#include "Trace.h"

namespace windrel::sim {

struct SimulatorOptions {
  DriveAddress address;  // 1.1
  bool pacing = true;    // bytes at the speed of the real line
  std::chrono::milliseconds replyDelay{0};
  // Delay of a late reply: longer than any time-out of the station.
  std::chrono::milliseconds lateDelay{400};
  std::string linkPath;   // symbolic link kept pointing at the device; none when empty
  std::string tracePath;  // JSON-lines trace appended to; none when empty
  std::shared_ptr<DriveProgram> program;  // a NullDriveProgram when empty
  // Told, on the simulator's thread, of the device path each time the device comes back.
  std::function<void(const std::string& device)> onDeviceBack;
  // The drive program's time. When set, the simulator's thread no longer ticks the program:
  // whoever moves this clock ticks it with TickProgram, so that the machine stands still while
  // the line is slow and a coil winds in no more real time than its exchanges take. Give the
  // program the same clock for its writes.
  std::function<Clock::time_point()> programClock;
};

class DriveSimulator {
 public:
  explicit DriveSimulator(SimulatorOptions options = {});
  DriveSimulator(const DriveSimulator&) = delete;
  DriveSimulator& operator=(const DriveSimulator&) = delete;
  ~DriveSimulator();

  // Opens the device, points the link at it and starts answering.
  bool Start(std::string* error);
  // Stops answering, closes the device and removes the link. Safe to call twice.
  void Stop();

  // The device the station opens; empty while the device is away.
  std::string DevicePath() const;
  // Counts the devices opened so far: 1 after Start, one more each time it comes back.
  unsigned DeviceGeneration() const;
  // Waits until the device of `generation` (or a later one) is there. False on time-out.
  bool WaitForDevice(unsigned generation, std::chrono::milliseconds limit) const;

  // Runs `f` on the parameter table with the drive's lock held.
  template <typename F>
  auto WithTable(F&& f) {
    std::lock_guard<std::mutex> lock(mutex_);
    return f(*table_);
  }
  WriteResult SetValue(ParameterId id, std::string_view text);
  std::optional<std::string> ValueText(ParameterId id) const;
  void MakeMissing(ParameterId id);
  void MakeReadOnly(ParameterId id);
  bool SetDecimals(ParameterId id, int decimals);

  // Lets the drive program move up to the program clock's time now (the steady clock's when no
  // program clock is set), with the drive's lock held.
  void TickProgram();

  // A control command for the drive program, run with the drive's lock held; nothing when the
  // program does not know it.
  std::optional<ProgramReply> ProgramControl(const std::vector<std::string_view>& words);

  void InjectFault(const FaultOrder& fault);
  void ClearFaults();
  // Closes the device at once, as if its adapter were pulled out, and brings up a new one
  // after `absence`; the link then points at the new device. Called while the device is
  // away, it sets the absence anew from now (0 brings the device back at once).
  void Vanish(std::chrono::milliseconds absence);
  // Waits until the device of `generation` has gone. False on time-out.
  bool WaitForAbsence(unsigned generation, std::chrono::milliseconds limit) const;

  std::vector<TraceEntry> Trace() const;
  // Waits until the trace holds at least `count` exchanges. False on time-out.
  bool WaitForTrace(std::size_t count, std::chrono::milliseconds limit) const;
  // Bytes the drive threw away because they made no request.
  std::size_t DiscardedBytes() const { return discarded_.load(); }

 private:
  Clock::time_point ProgramNow() const;
  void Run();
  void Serve();
  void HandleRequest(const Request& request, Clock::time_point start, Clock::time_point done);
  void Send(const std::string& reply, Clock::time_point lineFree);
  void GoAway(std::chrono::milliseconds absence);
  bool ComeBack(std::string* error);
  void Record(TraceEntry entry);
  void Wake();

  const SimulatorOptions options_;
  std::shared_ptr<DriveProgram> program_;

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::unique_ptr<ParameterTable> table_;
  FaultPlan faults_;
  std::vector<TraceEntry> trace_;
  std::string devicePath_;
  unsigned generation_ = 0;
  std::optional<std::chrono::milliseconds> vanishRequest_;

  // Owned by the simulator's thread while it runs.
  PseudoTerminal pty_;
  RequestParser parser_;
  TraceFile traceFile_;
  Clock::time_point started_;
  Clock::time_point requestStart_;
  std::optional<Clock::time_point> backAt_;

  int wake_ = -1;
  std::atomic<bool> stop_{false};
  std::atomic<std::size_t> discarded_{0};
  std::thread thread_;
};

}  // namespace windrel::sim
