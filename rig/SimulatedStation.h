// The station's winding side against the simulator, in one process: the winding program behind
// the simulated drive's parameters, the station's real serial port and protocol object on the
// simulator's pseudo-terminal, and WindingController with a headless window. The thread that
// builds it is the window's: it calls the handlers, plays the drive timer and runs what the
// drive thread posts.
//
// On the test clock one manual clock is both the machine's time and the controller's: nothing
// moves until Step moves it, and between two steps the machine stands still however long the
// line takes. A coil is then wound in simulated time, and a loaded machine only makes a run
// last longer, never changes what happens in it. Off the test clock the simulator winds in real
// time and the caller plays the timer against it.
#pragma once

#include <array>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CDriveController.h"
#include "CSerialPort.h"
#include "CoilRecipe.h"
#include "CountingLink.h"
#include "DriveControllerLink.h"
#include "DriveSimulator.h"
#include "DriveTick.h"
#include "GridRows.h"
#include "HeadlessWindingView.h"
#include "JournalSink.h"
#include "ManualClock.h"
#include "ProductionHistory.h"
#include "QueuedUi.h"
#include "RegistryStore.h"
#include "SerialTiming.h"
#include "SlowableProgram.h"
#include "Status.h"
#include "SystemSetup.h"
#include "WindingController.h"
#include "WindingProgram.h"

namespace windrel::rig {

struct StationOptions {
  bool workers = false;
  bool associations = true;
  // With a row time the drive runs the winding program, each row lasting this long on the
  // machine's clock; without one the drive only holds what is written to it.
  std::optional<std::chrono::milliseconds> rowTime = std::chrono::seconds{1};
  // The machine and the controller on the rig's manual clock (see above).
  bool testClock = true;
  // How often the drive timer fires: on the test clock the time one Step moves on.
  std::chrono::milliseconds tickPeriod{DRIVE_TIMER_INTERVAL};
  // The simulator's line at 19200 baud, or as fast as the pseudo-terminal carries it.
  bool pacing = false;
  // The drive answers each request this long after it (a drive behind a USB adapter is not
  // instant).
  std::chrono::milliseconds replyDelay{0};
  // The port opens the device through a link that follows it when it comes back after
  // DriveSimulator::Vanish, and tries it again at this interval.
  bool followDevice = false;
  std::chrono::milliseconds reopenInterval = REOPEN_INTERVAL;
  int coils = 4;  // the length of the tension list, from 03.01; at most 9
  // Where the controller posts coil records and events; it must outlive the station. None: a
  // journal that keeps nothing.
  journal::JournalSink* journal = nullptr;
};

// Associations of a plausible machine whose tension list holds `coils` coils from 03.01; the
// row queue crosses from menu 4 into menu 5.
std::array<std::string, ASSOCIATION_COUNT> StationAddresses(int coils);

class SimulatedStation {
 public:
  // Bounds every wait for the drive thread or the trace, so that a broken station fails its
  // caller instead of hanging it; reaching it is a hang, never a slow machine.
  static constexpr std::chrono::seconds PATIENCE{60};

  // `folder` holds the settings store and the device's link; it must exist and outlive this.
  SimulatedStation(const std::string& folder, StationOptions options = {});
  ~SimulatedStation();
  SimulatedStation(const SimulatedStation&) = delete;
  SimulatedStation& operator=(const SimulatedStation&) = delete;

  // Why the station did not come up, if it did not.
  const Status& Started() const { return started_; }
  // The window closes (the controller shuts down), the port closes and the drive stops.
  void Close();

  // Rows that end at 10 (r + 1) turns at 600 rpm; rows in `stopLines` are stop lines.
  void SetGrid(int count, const std::vector<int>& stopLines = {});

  // Runs what the drive thread posted until it has ended every job and nothing is queued.
  // False after PATIENCE.
  bool Settle();
  // Test clock: the clock moves on by `by` and the machine with it; the station does nothing.
  void MoveMachine(std::chrono::milliseconds by);
  // Test clock: one drive timer period. The machine moves on by the tick period, the drive
  // timer fires, and what it queued runs to its end. False when that did not end in PATIENCE.
  bool Step();

  // The drive's trace once it holds every exchange the station made.
  std::vector<sim::TraceEntry> Trace() const;
  std::size_t TraceSize() const { return Trace().size(); }

  const StationOptions options;
  const std::array<std::string, ASSOCIATION_COUNT> addresses;
  RegistryStore store;
  SystemSetup setup;
  CoilRecipe recipe;
  GridRows grid;
  History history;
  ManualClock clock;
  std::shared_ptr<sim::WindingProgram> program;  // none without a row time
  std::shared_ptr<SlowableProgram> drive;        // the program as the simulator runs it
  std::unique_ptr<sim::DriveSimulator> simulator;
  CSerialPort port;
  CDriveController driveController{&port};
  DriveControllerLink link{driveController, port};
  CountingLink counting{link};
  HeadlessWindingView view;
  QueuedUi ui;
  journal::NoJournal noJournal;  // the controller's journal when the options name none
  std::unique_ptr<WindingController> controller;

 private:
  Status Start(const std::string& folder);

  Status started_;
};

}  // namespace windrel::rig
