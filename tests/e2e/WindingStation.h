// The station's winding side against the simulator (the rig's SimulatedStation), as a test
// fixture. The test thread is the window's thread. On the test clock, which is the default, the
// test moves one clock that both the drive's winding program and the controller's drive tick
// read: TickUntil plays the drive timer once every simulated tick period and runs what the drive
// thread posted before the clock moves on, so a coil is wound in simulated time and no wait
// depends on how loaded the machine is. Off it (`testClock = false`), the simulator winds in
// real time and TickUntil plays the timer against it, as on a real station.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "RequestParser.h"
#include "SimulatedStation.h"
#include "TempDir.h"
#include "WorkerTestSupport.h"

namespace windrel::testing {

using Strings = std::vector<std::string>;
using rig::StationOptions;

class WindingStation : public ::testing::Test {
 protected:
  static constexpr std::chrono::seconds PATIENCE = rig::SimulatedStation::PATIENCE;
  // How much simulated time TickUntil gives a state on the test clock.
  static constexpr std::chrono::minutes SIMULATED_PATIENCE{10};

  void TearDown() override {
    if (station) station->Close();
  }

  void Start(StationOptions options = {}) {
    station = std::make_unique<rig::SimulatedStation>(dir.Path().string(), options);
    ASSERT_TRUE(station->Started()) << station->Started().Reason();
    controller = station->controller.get();
    program = station->program.get();
    drive = station->drive.get();
    simulator = station->simulator.get();
  }

  void SetGrid(int count, const std::vector<int>& stopLines = {}) {
    station->SetGrid(count, stopLines);
  }

  // Runs what the drive thread posted until it has ended every job and nothing is queued.
  void Settle() { ASSERT_TRUE(station->Settle()) << "the drive thread never became idle"; }

  // Plays the drive timer every tick period, running what the drive thread posts, until `done`
  // holds. False after SIMULATED_PATIENCE on the test clock, PATIENCE off it.
  bool TickUntil(const std::function<bool()>& done) {
    if (station->options.testClock) {
      for (auto waited = std::chrono::milliseconds{0}; !done();
           waited += station->options.tickPeriod) {
        if (waited > SIMULATED_PATIENCE || !station->Step()) return false;
      }
      return true;
    }
    const auto giveUp = std::chrono::steady_clock::now() + PATIENCE;
    auto nextTick = std::chrono::steady_clock::now();
    while (!done()) {
      const auto now = std::chrono::steady_clock::now();
      if (now > giveUp) return false;
      if (now >= nextTick) {
        controller->OnDriveTimer();
        nextTick = now + station->options.tickPeriod;
      }
      station->ui.RunPending();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }

  // On the test clock: the machine alone moves on in small steps, the drive timer silent, until
  // `done` holds. False after SIMULATED_PATIENCE.
  bool MachineRunsUntil(const std::function<bool()>& done) {
    constexpr std::chrono::milliseconds STEP{10};
    for (auto moved = std::chrono::milliseconds{0}; !done(); moved += STEP) {
      if (moved > SIMULATED_PATIENCE) return false;
      station->MoveMachine(STEP);
    }
    return true;
  }

  // The exchanges on the line, in order: "mm.pp=value" for a write, "mm.pp?" for a read.
  Strings Line(std::size_t from = 0) const {
    Strings line;
    const std::vector<sim::TraceEntry> trace = station->Trace();
    for (std::size_t i = from; i < trace.size(); ++i) {
      sim::RequestParser parser;
      for (const char c : trace[i].request) {
        if (auto request = parser.Push(static_cast<unsigned char>(c))) {
          line.push_back(request->ParameterText() +
                         (request->kind == sim::Request::Kind::Write ? "=" + request->data : "?"));
        }
      }
    }
    return line;
  }
  // Only the writes.
  Strings LineWrites(std::size_t from = 0) const {
    Strings writes;
    for (std::string& e : Line(from)) {
      if (e.find('=') != std::string::npos) writes.push_back(std::move(e));
    }
    return writes;
  }
  std::size_t TraceSize() const { return station->TraceSize(); }

  // The address of association `i`.
  std::string A(std::size_t i) const { return station->addresses[i]; }

  std::vector<sim::WindingEvent> EventsOf(const std::string& kind) const {
    std::vector<sim::WindingEvent> found;
    for (const sim::WindingEvent& e : program->Events()) {
      if (e.kind == kind) found.push_back(e);
    }
    return found;
  }

  TempDir dir;
  std::unique_ptr<rig::SimulatedStation> station;
  // Parts of the station, for short test lines.
  WindingController* controller = nullptr;
  sim::WindingProgram* program = nullptr;
  rig::SlowableProgram* drive = nullptr;
  sim::DriveSimulator* simulator = nullptr;
};

}  // namespace windrel::testing
