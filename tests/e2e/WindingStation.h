// The station's winding side against the simulator, in one process: the winding program behind
// the simulated drive's parameters, the station's real serial port and protocol object on the
// simulator's pseudo-terminal, and WindingController with a headless window. The test thread is
// the window's thread: it calls the handlers, plays the drive timer, and runs what the workers
// post. Nothing here is timed: every wait is for a state, with a generous bound.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "CDriveController.h"
#include "CSerialPort.h"
#include "CoilRecipe.h"
#include "DriveControllerLink.h"
#include "DriveSimulator.h"
#include "GridRows.h"
#include "HeadlessWindingView.h"
#include "ProductionHistory.h"
#include "RegistryStore.h"
#include "RequestParser.h"
#include "SerialTiming.h"
#include "SystemSetup.h"
#include "TempDir.h"
#include "WindingController.h"
#include "WindingProgram.h"
#include "WindingRegisters.h"
#include "WorkerTestSupport.h"

namespace windrel::testing {

using Strings = std::vector<std::string>;

// Associations of a plausible machine; the row queue crosses from menu 4 into menu 5 and the
// tension list holds four coils (03.01 to 03.04).
inline std::array<std::string, ASSOCIATION_COUNT> StationAddresses() {
  return {"02.01", "02.02", "02.03", "02.04", "02.05", "02.06", "02.07", "02.08", "", "",
          "02.11", "02.12", "02.13", "03.01", "02.15", "02.16", "02.17", "02.18", "", "",
          "02.20", "02.21", "02.22", "02.23", "03.04", "04.90", "05.09", "02.27"};
}

// The winding program behind a drive whose writes can be made slow: a transfer then lasts long
// enough for a test to act in the middle of it, without any fault on the line.
class SlowableProgram final : public sim::ForwardingProgram {
 public:
  using ForwardingProgram::ForwardingProgram;

  void OnWrite(sim::ParameterTable& table, sim::ParameterId id) override {
    ForwardingProgram::OnWrite(table, id);
    ++writes;
    const int delay = writeDelayMs.load();
    if (delay > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delay));
  }

  // Each accepted write holds the drive's answer back this long.
  std::atomic<int> writeDelayMs{0};
  std::atomic<int> writes{0};
};

// The station's link, counting the exchanges it puts on the line, so that a test reads the
// drive's trace only once the drive has recorded every one of them (it records an exchange
// just after its answer went out), and the exchanges that failed, by their fault.
class CountingLink final : public DriveLink {
 public:
  explicit CountingLink(DriveLink& link) : link_(link) {}
  LinkResult Read(std::string_view address, std::string_view parameter, unsigned char* data,
                  unsigned size) override {
    ++exchanges;
    return Tally(link_.Read(address, parameter, data, size));
  }
  LinkResult Write(std::string_view address, std::string_view parameter,
                   std::string_view value) override {
    ++exchanges;
    return Tally(link_.Write(address, parameter, value));
  }
  void Flush() override { link_.Flush(); }

  unsigned Failed(DriveFault fault) const {
    return failures[static_cast<std::size_t>(fault)].load();
  }

  // Every exchange the station started; one that found the port closed never reached the line.
  std::atomic<std::size_t> exchanges{0};

 private:
  LinkResult Tally(LinkResult result) {
    const auto fault = static_cast<std::size_t>(result.fault);
    if (fault < failures.size()) ++failures[fault];
    return result;
  }

  DriveLink& link_;
  std::array<std::atomic<unsigned>, 16> failures{};
};

struct StationOptions {
  bool workers = false;
  bool associations = true;
  std::chrono::milliseconds rowTime{150};
  // How often the test loop plays the drive timer.
  std::chrono::milliseconds tickPeriod{100};
  // The port opens the device through a link that follows it when it comes back after
  // DriveSimulator::Vanish, and tries it again at this interval.
  bool followDevice = false;
  std::chrono::milliseconds reopenInterval = REOPEN_INTERVAL;
};

class WindingStation : public ::testing::Test {
 protected:
  static constexpr std::chrono::seconds PATIENCE{30};

  void TearDown() override { Close(); }

  void Start(StationOptions options = {}) {
    options_ = options;
    addresses_ = StationAddresses();
    sim::WindingRegisters registers;
    const Status resolved = sim::ResolveWindingRegisters(addresses_, registers);
    ASSERT_TRUE(resolved) << resolved.Reason();
    sim::WindingOptions winding;
    winding.rowTime = options.rowTime;
    winding.pulseTimeout = std::chrono::milliseconds{0};
    program = std::make_shared<sim::WindingProgram>(registers, winding);
    drive = std::make_shared<SlowableProgram>(program);
    sim::SimulatorOptions simOptions;
    // The line's speed is the benchmarks' business; here only the order of things counts.
    simOptions.pacing = false;
    simOptions.program = drive;
    if (options.followDevice) simOptions.linkPath = dir.File("drive");
    simulator = std::make_unique<sim::DriveSimulator>(simOptions);
    std::string error;
    ASSERT_TRUE(simulator->Start(&error)) << error;
    const std::string device = options.followDevice ? simOptions.linkPath : simulator->DevicePath();
    port.SetReopenInterval(options.reopenInterval);
    ASSERT_EQ(port.OpenCom(device.c_str()), 1) << port.LastError();

    for (std::size_t i = 0; i < addresses_.size(); ++i) {
      setup.ControlData.SetRegister(i, addresses_[i]);
    }
    setup.ControlDataLoaded = options.associations ? 1 : 0;
    setup.MultithreadState = options.workers ? 1 : 0;
    setup.TraverseMinPos = 0.0f;
    setup.TraverseMaxPos = 12.25f;
    recipe.NumCoils = 4;
    for (int coil = 0; coil < 4; ++coil) recipe.Tension[coil] = 30 + coil;
    recipe.Direction = 1;
    controller = std::make_unique<WindingController>(
        WindingParts{setup, recipe, grid, countingLink, history, store}, view, ui);
  }

  void Close() {
    if (controller) controller->Shutdown();
    controller.reset();
    port.CloseCom();
    if (simulator) simulator->Stop();
  }

  // Rows that end at 10 (r + 1) turns at 600 rpm; rows in `stopLines` are stop lines.
  void SetGrid(int count, const std::vector<int>& stopLines = {}) {
    grid.DeleteAllRows();
    for (int r = 0; r < count; ++r) {
      grid.InsertRow(r);
      RecipeRow row{10.0f * static_cast<float>(r + 1), 0.01f, 600.0f, 5.0f, 0.0f};
      for (int s : stopLines) {
        if (s == r) row.Position = -1.0f;
      }
      grid.WriteRow(r, row);
    }
  }

  // Runs what the workers posted until every worker has ended and nothing is queued.
  void Settle() {
    ASSERT_TRUE(WaitUntil([&] {
      ui.RunPending();
      return controller->Queue().Idle() && ui.Queued() == 0;
    }));
  }

  // Plays the drive timer every tick period, running what the workers post in between, until
  // `done` holds. False after PATIENCE.
  bool TickUntil(const std::function<bool()>& done) {
    const auto giveUp = std::chrono::steady_clock::now() + PATIENCE;
    auto nextTick = std::chrono::steady_clock::now();
    while (!done()) {
      const auto now = std::chrono::steady_clock::now();
      if (now > giveUp) return false;
      if (now >= nextTick) {
        controller->OnDriveTimer();
        nextTick = now + options_.tickPeriod;
      }
      ui.RunPending();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }

  // The exchanges on the line, in order: "mm.pp=value" for a write, "mm.pp?" for a read.
  Strings Line(std::size_t from = 0) const {
    Strings line;
    EXPECT_TRUE(simulator->WaitForTrace(countingLink.exchanges, PATIENCE));
    const std::vector<sim::TraceEntry> trace = simulator->Trace();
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
  std::size_t TraceSize() const {
    EXPECT_TRUE(simulator->WaitForTrace(countingLink.exchanges, PATIENCE));
    return simulator->Trace().size();
  }

  // The address of association `i`.
  std::string A(std::size_t i) const { return addresses_[i]; }

  std::vector<sim::WindingEvent> EventsOf(const std::string& kind) const {
    std::vector<sim::WindingEvent> found;
    for (const sim::WindingEvent& e : program->Events()) {
      if (e.kind == kind) found.push_back(e);
    }
    return found;
  }

  StationOptions options_;
  std::array<std::string, ASSOCIATION_COUNT> addresses_;
  TempDir dir;
  RegistryStore store{dir.File("registry.db")};
  SystemSetup setup{&store};
  CoilRecipe recipe;
  GridRows grid;
  History history;
  std::shared_ptr<sim::WindingProgram> program;
  std::shared_ptr<SlowableProgram> drive;
  std::unique_ptr<sim::DriveSimulator> simulator;
  CSerialPort port;
  CDriveController driveController{&port};
  DriveControllerLink link{driveController, port};
  CountingLink countingLink{link};
  HeadlessWindingView view;
  QueuedUi ui;
  std::unique_ptr<WindingController> controller;
};

}  // namespace windrel::testing
