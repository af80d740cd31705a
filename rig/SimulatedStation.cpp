/*
 * Builds the whole rig and drives it. The constructor works out the associations and opens the
 * settings store in `folder`. Start then starts the simulator, opens the port on its device, fills
 * the setup and recipe and creates the controller, and any failure is kept in started_ instead of
 * being thrown. On the test clock, MoveMachine, Step and Settle move the shared clock, fire the
 * drive timer and run posted updates on the calling thread. Close shuts down the controller first,
 * then the port, then the simulator.
 */
#include "SimulatedStation.h"

#include <algorithm>

#include "WindingRegisters.h"

namespace windrel::rig {

// Only the lastTension entry depends on `coils`, which is clamped to 1..9 first: 4 gives "03.04",
// 12 gives "03.09" and 0 gives "03.01".
std::array<std::string, ASSOCIATION_COUNT> StationAddresses(int coils) {
  const std::string lastTension = "03.0" + std::to_string(std::clamp(coils, 1, 9));
  return {"02.01", "02.02", "02.03", "02.04", "02.05",     "02.06", "02.07", "02.08", "", "",
          "02.11", "02.12", "02.13", "03.01", "02.15",     "02.16", "02.17", "02.18", "", "",
          "02.20", "02.21", "02.22", "02.23", lastTension, "04.90", "05.09", "02.27"};
}

SimulatedStation::SimulatedStation(const std::string& folder, StationOptions stationOptions)
    : options(stationOptions),
      addresses(StationAddresses(stationOptions.coils)),
      store(folder + "/registry.db"),
      setup(&store) {
  // Start runs in the constructor body, so every member it uses (clock, port, ui and the rest)
  // already exists.
  started_ = Start(folder);
}

SimulatedStation::~SimulatedStation() {
  Close();
}

Status SimulatedStation::Start(const std::string& folder) {
  sim::SimulatorOptions simOptions;
  simOptions.pacing = options.pacing;
  simOptions.replyDelay = options.replyDelay;
  // The lambda keeps `this`; the clock member is declared before the simulator, so it is destroyed
  // after the simulator and stays valid for as long as the simulator can call the lambda.
  if (options.testClock) simOptions.programClock = [this] { return clock.Now(); };
  // Without a row time no program is made, so program and drive stay empty and the simulator only
  // holds the values written to it.
  if (options.rowTime) {
    sim::WindingRegisters registers;
    if (const Status resolved = sim::ResolveWindingRegisters(addresses, registers); !resolved) {
      return resolved;
    }
    sim::WindingOptions winding;
    winding.rowTime = *options.rowTime;
    // The station's program pulse is checked by the station's own tests, not by the drive here.
    winding.pulseTimeout = std::chrono::milliseconds{0};
    if (options.testClock) winding.clock = [this] { return clock.Now(); };
    program = std::make_shared<sim::WindingProgram>(registers, winding);
    // Wrapping the program lets a test slow its writes through drive->writeDelayMs while the
    // simulator runs it.
    drive = std::make_shared<SlowableProgram>(program);
    simOptions.program = drive;
  }
  if (options.followDevice) simOptions.linkPath = folder + "/drive";
  simulator = std::make_unique<sim::DriveSimulator>(simOptions);
  std::string error;
  if (!simulator->Start(&error))
    return Status::Failure("the simulated drive did not start: " + error);
  // With followDevice the port opens the link in the folder and not the device path, so it can
  // reach the device again after it comes back.
  const std::string device = options.followDevice ? simOptions.linkPath : simulator->DevicePath();
  port.SetReopenInterval(options.reopenInterval);
  // Only a return of 1 counts as opened.
  if (port.OpenCom(device.c_str()) != 1) {
    return Status::Failure("the station cannot open " + device + ": " + port.LastError());
  }

  // Association i goes to register i, in the order StationAddresses gives them.
  for (std::size_t i = 0; i < addresses.size(); ++i) {
    setup.ControlData.SetRegister(i, addresses[i]);
  }
  setup.ControlDataLoaded = options.associations ? 1 : 0;
  setup.MultithreadState = options.workers ? 1 : 0;
  setup.TraverseMinPos = 0.0f;
  setup.TraverseMaxPos = 12.25f;
  recipe.NumCoils = options.coils;
  // Tensions count up from 30, so 4 coils get 30, 31, 32 and 33.
  for (int coil = 0; coil < options.coils; ++coil) recipe.Tension[coil] = 30 + coil;
  recipe.Direction = 1;
  // The parts refer to this object's members. When the options name no journal, noJournal takes
  // its place.
  WindingParts parts{setup,
                     recipe,
                     grid,
                     counting,
                     history,
                     store,
                     options.journal ? *options.journal : noJournal};
  if (options.testClock) {
    // Giving the controller the same clock as the simulator keeps the machine's time and the
    // controller's time in step.
    controller =
        std::make_unique<WindingController>(parts, view, ui, [this] { return clock.Now(); });
  } else {
    controller = std::make_unique<WindingController>(parts, view, ui);
  }
  return Status::Ok();
}

void SimulatedStation::Close() {
  // The controller shuts down before the port closes, so its jobs do not use a closed port.
  if (controller) controller->Shutdown();
  port.CloseCom();
  if (simulator) simulator->Stop();
}

void SimulatedStation::SetGrid(int count, const std::vector<int>& stopLines) {
  grid.DeleteAllRows();
  for (int r = 0; r < count; ++r) {
    grid.InsertRow(r);
    // Row r ends at 10 (r + 1) turns, so row 0 ends at 10 and row 2 at 30; a row listed in
    // stopLines gets Position -1 to make it a stop line.
    RecipeRow row{10.0f * static_cast<float>(r + 1), 0.01f, 600.0f, 5.0f, 0.0f};
    if (std::find(stopLines.begin(), stopLines.end(), r) != stopLines.end()) row.Position = -1.0f;
    grid.WriteRow(r, row);
  }
}

bool SimulatedStation::Settle() {
  // The limit uses the real steady clock, not the manual one, so PATIENCE is wall time even on the
  // test clock.
  const auto giveUp = std::chrono::steady_clock::now() + PATIENCE;
  while (true) {
    ui.RunPending();
    // Both checks are needed: a job may post after RunPending has returned, so an idle queue alone
    // does not mean nothing is left to run.
    if (controller->Queue().Idle() && ui.Queued() == 0) return true;
    if (std::chrono::steady_clock::now() > giveUp) return false;
    // A job's last act is to post what it found, so a post is when to look again.
    ui.WaitForPost(std::chrono::milliseconds{1});
  }
}

void SimulatedStation::MoveMachine(std::chrono::milliseconds by) {
  // The clock moves before the program ticks, so the tick sees the new time.
  clock.Advance(by);
  simulator->TickProgram();
}

bool SimulatedStation::Step() {
  // The machine moves first, then the timer fires, then the jobs it queued run to their end.
  MoveMachine(options.tickPeriod);
  controller->OnDriveTimer();
  return Settle();
}

std::vector<sim::TraceEntry> SimulatedStation::Trace() const {
  // Waits, for at most PATIENCE, until the trace holds as many entries as exchanges the station
  // counted; the trace is returned even if that wait ran out.
  simulator->WaitForTrace(counting.exchanges, PATIENCE);
  return simulator->Trace();
}

}  // namespace windrel::rig
