// The one object the operator window calls for everything that talks to the drive: the start-up
// transfer, RUN COIL, the two timers, the cycle commands, Home, Reset and jogging. It binds the
// winding core's functions to the drive link in both modes of the "Use Multithreading" setting,
// read at every command and tick: inline on the calling (user-interface) thread, or on the
// drive workers under DriveLock, with the window state changed at once and what the workers
// found posted back to the user-interface thread. Either way the view is called only on the
// user-interface thread, and the drive sees the same exchanges in the same order.
//
// Construct, call and shut down on the user-interface thread. The parts must outlive it.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "CoilRecipe.h"
#include "CycleState.h"
#include "DriveAccess.h"
#include "DriveLink.h"
#include "DriveTick.h"
#include "DriveWorkers.h"
#include "GridRows.h"
#include "JogButtonFields.h"
#include "Jogging.h"
#include "ProductionHistory.h"
#include "RegistryStore.h"
#include "Status.h"
#include "SystemSetup.h"
#include "UiSink.h"
#include "WindingView.h"

namespace windrel {

// What the window owns and the controller works on.
struct WindingParts {
  SystemSetup& setup;  // associations, limits, MultithreadState, ControlDataLoaded
  CoilRecipe& recipe;  // krmdata
  GridRows& grid;      // RUN COIL's rows
  DriveLink& link;
  History& history;      // counters, saved at every change
  RegistryStore& store;  // where they are saved
};

class WindingController {
 public:
  // `ui` runs posted updates on the user-interface thread; `clock` measures how long a drive
  // tick's worker waited for the lock.
  WindingController(
      WindingParts parts, WindingView& view, UiSink& ui,
      DriveWorkers::Clock clock = [] { return std::chrono::steady_clock::now(); });
  WindingController(const WindingController&) = delete;
  WindingController& operator=(const WindingController&) = delete;
  // Shuts down if the window did not.
  ~WindingController();

  // Once, before the timers start; always inline (nothing else uses the line yet).
  void StartupTransfer();

  // RUN COIL with the texts of the number-of-layers and home-position fields. In the worker
  // mode it returns at once: the buttons, the start time and RecipeEditable are shown, and the
  // transfer follows on RunCoilThread.
  void OnRunCoil(std::string_view layersText, std::string_view homeText);
  // DRIVE_TIMER_ID, every 500 ms.
  void OnDriveTimer();
  // TIMER_ID, every 750 ms: the traverse arrows.
  void OnArrowTimer();

  void OnCycleStart();
  void OnCycleStop();
  void OnCycleResume();
  void OnAutoManual();
  void OnHome();
  void OnReset();

  // A jog button (TRAVERSE_JOG_ID or SPINDLE_JOG_ID) pressed at x pixels from its left edge, and
  // let go. Nothing happens in Auto Mode. The window keeps its 80 ms pause and passes the
  // mouse event on to its spin button itself.
  void JogPress(int controlId, int x);
  // The same for a button that has already told its direction (-1 reverse, 1 forward).
  void JogPressInDirection(int controlId, int direction);
  void JogRelease(int controlId);
  // The spin button's position-change notification.
  void JogDelta(int controlId, int delta);

  // The window is closing: no worker is left running or waiting when it returns (a running one
  // ends after its exchange), coils counted meanwhile are saved, and nothing reaches the view
  // any more. The destroy steps (program pulse "+0", port closed) may follow. A second call
  // does nothing.
  void Shutdown();

  CycleState& State() { return state_; }
  const CycleState& State() const { return state_; }
  // For tests and tools that need every queued exchange out.
  DriveWorkers& Workers() { return workers_; }

 private:
  DriveAccess InlineAccess();
  DriveAccess WorkerAccess(std::stop_token stop);
  // Whether this command or tick goes to a worker (the setting, or workers still busy).
  bool OnWorker() const;
  JogButtonFields* JogButton(int controlId);
  // Runs `update` on the user-interface thread unless the controller has shut down by then.
  template <typename Update>
  void PostToView(Update update);
  // A worker that could not start: the operator hears why.
  void Started(const Status& started);

  void ShowStep(const ButtonStep& step);
  void ShowPoll(const PollResult& poll);
  void ShowStopLine(const StopLineResult& result);
  void ShowPulse(const PulseResult& pulse);
  // Coils a pulse worker counted, into the history (saved) and onto the counters.
  void TakeCountedCoils(bool show);
  // Saves and shows the start time of RUN COIL.
  void ShowCoilStart();
  void StartJogWorker(JogButtonFields& button, JogFields fields);

  SystemSetup& setup_;
  CoilRecipe& recipe_;
  GridRows& grid_;
  DriveLink& link_;
  History& history_;
  RegistryStore& store_;
  WindingView& view_;

  CycleState state_;
  ArrowBlink arrows_;
  JogButtonFields traverseJog_{TRAVERSE_JOG_ID};
  JogButtonFields spindleJog_{SPINDLE_JOG_ID};
  // The rows RUN COIL captured, as the user-interface thread keeps them for its stop-line check
  // (the recipe's table belongs to the workers while they run).
  std::shared_ptr<const std::vector<RecipeRow>> capturedRows_;
  // Coils counted on a worker and not yet taken into the history.
  std::atomic<int> coilsCounted_{0};
  // Read and written on the user-interface thread only; posted updates check it.
  std::shared_ptr<bool> open_ = std::make_shared<bool>(true);

  // Last: its workers use everything above, and its destructor joins them first.
  DriveWorkers workers_;
};

}  // namespace windrel
