// The one object the operator window calls for everything that talks to the drive: the start-up
// transfer, RUN COIL, the two timers, the cycle commands, Home, Reset and jogging. Each command
// and tick changes the window's state at once and hands its drive exchanges, as a job, to the
// drive thread ("Use Multithreading" on) or runs the same job on the calling thread (off); the
// setting is read at every command and tick. What a job found comes back to the window's thread
// as a posted result. Either way the view is called only on the window's thread, and the drive
// sees the same exchanges in the same order.
//
// A job works on values, never on what the window edits: the register associations as they
// were when it was queued, and the copy of the recipe RUN COIL sent, which the drive side keeps
// streaming from whatever the window loads or edits meanwhile.
//
// Construct, call and shut down on the window's thread. The parts must outlive it.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CoilJournal.h"
#include "CoilRecipe.h"
#include "CommandOutcome.h"
#include "CommandUndo.h"
#include "CycleState.h"
#include "DriveAccess.h"
#include "DriveLink.h"
#include "DriveQueue.h"
#include "DriveTick.h"
#include "GridRows.h"
#include "HistorySaver.h"
#include "JogButtonFields.h"
#include "Jogging.h"
#include "JournalSink.h"
#include "JournaledLink.h"
#include "ProductionHistory.h"
#include "RegistryStore.h"
#include "Status.h"
#include "SystemSetup.h"
#include "UiSink.h"
#include "WindingView.h"
#include "YieldingLink.h"

namespace windrel {

// The drive link's state line while a message holds the drive's exchanges.
inline constexpr std::string_view WAITING_FOR_OPERATOR_TEXT =
    "Drive link: waiting for the operator. Nothing is polled or streamed until the message is "
    "closed.";

// What the window owns and the controller works on.
struct WindingParts {
  SystemSetup& setup;  // associations, limits, MultithreadState, ControlDataLoaded
  CoilRecipe& recipe;  // krmdata, the window's
  GridRows& grid;      // RUN COIL's rows
  DriveLink& link;
  History& history;      // counters, saved at every change
  RegistryStore& store;  // where they are saved
  // Where the coil records and the events of the winding go; posted from both threads.
  journal::JournalSink& journal;
};

class WindingController {
 public:
  // `ui` runs posted updates on the window's thread; `clock` measures how long a drive tick's
  // job waited.
  WindingController(
      WindingParts parts, WindingView& view, UiSink& ui,
      DriveQueue::Clock clock = [] { return std::chrono::steady_clock::now(); });
  WindingController(const WindingController&) = delete;
  WindingController& operator=(const WindingController&) = delete;
  // Shuts down if the window did not.
  ~WindingController();

  // Once, before the timers start; always inline (nothing else uses the line yet).
  void StartupTransfer();
  // The line's first use, once: `open` (the port's opening) and then the start-up transfer.
  // With "Use Multithreading" on they are the drive thread's first job and this returns at
  // once: the window answers while a silent drive makes the transfer time out, and the
  // commands touched meanwhile wait behind it. Off, both run here.
  void StartLine(std::function<void()> open);
  // The drive thread keeps the drive's beat itself from now on (with "Use Multithreading" on):
  // a poll and a pulse every DRIVE_TIMER_INTERVAL on a steady clock of its own, whatever the
  // window's thread is doing. OnDriveTimer then only hands it what the window knows (the
  // associations, whether polling is on). Without it, OnDriveTimer queues each tick's jobs,
  // which is what tests on a test clock do.
  void StartDriveBeat();

  // RUN COIL with the texts of the number-of-layers and home-position fields, and the name of
  // the recipe the window shows as chosen (for the coil's record). With the drive thread it
  // returns at once: the buttons, the start time and RecipeEditable are shown, and the transfer
  // follows there.
  void OnRunCoil(std::string_view layersText, std::string_view homeText,
                 std::string_view recipeName = {});
  // DRIVE_TIMER_ID, every 500 ms. Inline, the whole drive tick; on the drive thread, the tick's
  // jobs, or (once StartDriveBeat was called) what the beat needs to know.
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

  // Returns when the counters handed to the store so far are written, for a caller that writes
  // the store itself next (the confirmed close).
  void FlushHistory() { saver_.Flush(); }

  // The window is closing: the drive thread has ended when it returns (a running job ends after
  // its exchange), coils counted meanwhile are saved and journaled, and nothing reaches the view
  // any more. The destroy steps (program pulse "+0",
  // port closed) may follow. A second call does nothing.
  void Shutdown();
  // The same, with the line's last use `close` (the program pulse "+0" and the port closed):
  // with "Use Multithreading" on, the drive thread's last job; off, run here once the drive
  // thread has ended.
  void Shutdown(std::function<void()> close);

  CycleState& State() { return state_; }
  const CycleState& State() const { return state_; }
  // The name of the recipe the last RUN COIL sent ("" before any, or when it was never saved),
  // and the drive's current row as last polled.
  const std::string& SentRecipe() const { return sentRecipe_; }
  // The name of the recipe the last RUN COIL sent, from then until its coil is counted, started
  // or not (a recipe from the plant is not taken under it meanwhile); "" otherwise.
  std::string ArmedRecipe() const { return coilArmed_ ? sentRecipe_ : std::string(); }
  std::int32_t PolledRow() const { return polledRow_; }
  // A message of the drive side is open and the drive's exchanges wait until it is closed.
  bool WaitingForOperator() const { return queue_.WaitingForOperator(); }
  // For tests and tools that need every queued exchange out.
  DriveQueue& Queue() { return queue_; }

 private:
  // One command's or tick's drive exchanges, given where they run.
  using DriveJob = std::function<void(const DriveAccess& access)>;
  // An operator's command to the drive program: its exchanges, and whether the drive acted.
  using CommandJob = std::function<CommandOutcome(const DriveAccess& access)>;
  // Hands `job` to the drive thread with a snapshot of the associations, or runs it here.
  void Dispatch(const char* name, DriveQueue::Kind kind, DriveJob job);
  // From a job: `update` runs on the window's thread (at once when the job runs there), unless
  // the controller has shut down by then.
  void Deliver(const DriveAccess& access, std::function<void()> update);
  // Dispatches a command whose outcome comes back to the window: a command the drive did not
  // acknowledge is told to the operator in `words`, and one it is known not to have acted on
  // puts the window back as `undo` recorded it (when given). A command that sets the machine
  // going stands only until a Cycle Stop touched after it reaches the drive.
  void DispatchCommand(const char* name, CommandWords words, std::optional<CommandUndo> undo,
                       CommandJob job, DriveQueue::Kind kind = DriveQueue::Kind::Command,
                       bool setsMachineGoing = false);
  void ShowCommandOutcome(const CommandWords& words, const std::optional<CommandUndo>& undo,
                          const CommandOutcome& outcome);
  // The window as it is before a command's step of `changes` is shown.
  CommandUndo Before(std::span<const ButtonChange> changes) const;
  // Shows a cycle command's step (`step` of the window's state) and returns what undoes it.
  CommandUndo ShowCycleStep(ButtonEvent event, ButtonStep (*step)(CycleState& state));
  void Undo(const CommandUndo& undo);
  JogButtonFields* JogButton(int controlId);
  // A job that could not be queued: the operator hears why.
  void Queued(const Status& queued);

  void ShowStep(const ButtonStep& step);
  void ShowPoll(const PollResult& poll);
  void ShowStopLine(const StopLineResult& result);
  void ShowPulse(const PulseResult& pulse);
  // Coils the drive side counted, into the history (handed to the saver) and onto the counters.
  void TakeCountedCoils(bool show);
  // Saves and shows the start time of RUN COIL.
  void ShowCoilStart();
  void DispatchJog(JogButtonFields& button, JogFields fields);
  // An operator's command (`text` names it) and, for the cycle commands, the coil's mark.
  void JournalCommand(std::string_view text);
  void JournalMark(journal::CoilMarkKind kind, std::string_view text);
  // What every job works with, on the thread that runs it. `motionStands` as DriveAccess has it.
  DriveAccess Access(const ControlDataRecord& associations, MessageSink& messages, bool onWorker,
                     std::stop_token stop = {}, std::function<bool()> motionStands = {});
  // The drive tick's two jobs and the drive thread's own beat, which runs both.
  void PollJob(const DriveAccess& access);
  void PulseJob(const DriveAccess& access);
  void Beat(std::stop_token stop);
  // What the beat needs of the window, as it is now.
  void ShareBeatInputs();
  // After a start whose answer was lost: the poll's current row decides it (see PendingStart).
  void LookForTheStart(const DriveAccess& access, const PollResult& poll);

  SystemSetup& setup_;
  CoilRecipe& recipe_;
  GridRows& grid_;
  History& history_;
  RegistryStore& store_;
  journal::JournalSink& journal_;
  WindingView& view_;
  // The window's link, with every failed exchange and the link's return journaled.
  JournaledLink link_;

  // The window's side.
  CycleState state_;
  // Counts the changes of the cycle state and its buttons that commands and ticks make.
  std::uint64_t windowChanges_ = 0;
  ArrowBlink arrows_;
  JogButtonFields traverseJog_{TRAVERSE_JOG_ID};
  JogButtonFields spindleJog_{SPINDLE_JOG_ID};
  // The rows RUN COIL sent and the current row last polled, for the stop-line check.
  std::shared_ptr<const std::vector<RecipeRow>> sentRows_;
  std::string sentRecipe_;
  bool coilArmed_ = false;  // RUN COIL sent a coil that is not counted yet
  std::int32_t polledRow_ = 0;
  // Bumped by RUN COIL and Cycle Start: a poll made before the drive had the newest of them
  // reports a row of an earlier pass, and is not shown.
  std::uint64_t startEpoch_ = 0;
  // Cycle Stop touches so far; a start, resume or Home carries the count of its own touch.
  std::uint64_t stopsTouched_ = 0;
  // Read and written on the window's thread only; posted updates check it.
  std::shared_ptr<bool> open_ = std::make_shared<bool>(true);

  // The drive side: touched only by jobs, which never run two at a time.
  // A Cycle Start whose answer was lost while the drive showed no row yet: the next polls
  // look again, and the start counts once the drive shows a row.
  struct PendingStart {
    int looksLeft = 0;  // polls that may still show a row; 0: nothing pending
    std::int32_t rowBefore = -1;
    std::string reason;
    CommandUndo undo;
  };
  struct DriveSide {
    explicit DriveSide(journal::JournalSink& journal) : rows(journal) {}
    CoilRecipe recipe;  // the one RUN COIL sent, with its streaming fields
    PulseState pulse;
    CoilRowTally rows;             // the journal's account of that coil's rows
    std::uint64_t startEpoch = 0;  // of the last RUN COIL or Cycle Start run
    std::uint64_t stopsRun = 0;    // the touch count of the last Cycle Stop run
    PendingStart pendingStart;
  };
  DriveSide drive_;
  // Operator texts from the drive side that must not hold the line: posted to the window.
  class PostedNotices final : public MessageSink {
   public:
    explicit PostedNotices(WindingController& owner) : owner_(owner) {}
    void ShowMessage(const std::string& text) override;

   private:
    WindingController& owner_;
  };
  PostedNotices notices_{*this};
  // The window's link as the drive thread's jobs use it: a waiting Cycle Stop goes first.
  YieldingLink yieldingLink_{link_, [this] { queue_.RunUrgent(); }};

  // What the drive thread's beat works with, handed over by the window's thread.
  struct BeatInputs {
    std::shared_ptr<const ControlDataRecord> associations;
    bool controlDataLoaded = false;
    bool polling = false;
  };
  mutable std::mutex beatMutex_;
  BeatInputs beatInputs_;

  // Coils counted by a job and not yet taken into the history; kept here rather than only in
  // the posted result, so that a coil whose update never runs (the window closed) is not lost.
  std::atomic<int> coilsCounted_{0};

  // Its jobs use everything above, and its destructor joins the drive thread first.
  DriveQueue queue_;
  // The counters are saved on a thread of its own; it reports a failure through the queue's
  // posting, so it goes first.
  HistorySaver saver_;
};

}  // namespace windrel
