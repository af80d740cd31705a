#include "WindingController.h"

#include <algorithm>
#include <ctime>
#include <utility>

#include "ControlNames.h"
#include "CycleCommands.h"
#include "DebugCheck.h"
#include "PollSample.h"
#include "RecipeCapture.h"
#include "RowStreaming.h"
#include "RunCoil.h"
#include "StartupTransfer.h"
#include "StatusTexts.h"

namespace windrel {

namespace {

// Polls that may still show a row after a Cycle Start whose answer was lost: the drive
// program promises no timing, so a slow one is given two drive ticks.
constexpr int LOOKS_FOR_A_LOST_START = 2;

}  // namespace

WindingController::WindingController(WindingParts parts, WindingView& view, UiSink& ui,
                                     DriveQueue::Clock clock)
    : setup_(parts.setup),
      recipe_(parts.recipe),
      grid_(parts.grid),
      history_(parts.history),
      store_(parts.store),
      journal_(parts.journal),
      view_(view),
      link_(parts.link, parts.journal),
      drive_(parts.journal),
      queue_(ui, view.Messages(), std::move(clock)),
      saver_(store_.Path(), [this](const std::string& reason) {
        queue_.Post([open = open_, this, reason] {
          if (*open) view_.HistoryNotSaved(reason);
        });
      }) {}

WindingController::~WindingController() {
  Shutdown();
}

DriveAccess WindingController::Access(const ControlDataRecord& associations, MessageSink& messages,
                                      bool onWorker, std::stop_token stop,
                                      std::function<bool()> motionStands) {
  if (!onWorker) {
    return DriveAccess{link_, associations, messages, false, std::move(stop), &drive_.rows};
  }
  return DriveAccess{yieldingLink_,   associations, messages,  true,
                     std::move(stop), &drive_.rows, &notices_, std::move(motionStands),
                     &link_};
}

void WindingController::PostedNotices::ShowMessage(const std::string& text) {
  WindingController& owner = owner_;
  owner.queue_.Post([open = owner.open_, &owner, text] {
    if (*open) owner.view_.Messages().ShowMessage(text);
  });
}

void WindingController::Dispatch(const char* name, DriveQueue::Kind kind, DriveJob job) {
  if (!queue_.UseDriveThread(setup_.MultithreadState)) {
    job(Access(setup_.ControlData, view_.Messages(), false));
    return;
  }
  ShareBeatInputs();
  // The job sends the associations as they are now: an administrator's Apply counts from the
  // next job on, never half-way through this one.
  auto associations = std::make_shared<const ControlDataRecord>(setup_.ControlData);
  Queued(queue_.Queue(name, kind, [this, associations, job = std::move(job)](std::stop_token stop) {
    job(Access(*associations, queue_.Messages(), true, std::move(stop)));
  }));
}

void WindingController::DispatchCommand(const char* name, CommandWords words,
                                        std::optional<CommandUndo> undo, CommandJob job,
                                        DriveQueue::Kind kind, bool setsMachineGoing) {
  const std::uint64_t stopsBefore = stopsTouched_;
  Dispatch(name, kind,
           [this, words, undo = std::move(undo), job = std::move(job), setsMachineGoing,
            stopsBefore](const DriveAccess& given) {
             DriveAccess access = given;
             if (setsMachineGoing && access.onWorker) {
               // Runs on the drive thread: the stops that waited have gone out when it returns.
               access.motionStands = [this, stopsBefore] {
                 queue_.RunUrgent();
                 return drive_.stopsRun <= stopsBefore;
               };
             }
             CommandOutcome outcome = job(access);
             // Closing: nobody is left to tell. Superseded and pending: the window shows what
             // stands, and a pending start is told by the polls.
             if (outcome.acted == DriveActed::Yes || outcome.acted == DriveActed::Superseded ||
                 outcome.acted == DriveActed::Pending || Stopping(access)) {
               return;
             }
             Deliver(access, [this, words, undo, outcome = std::move(outcome)] {
               ShowCommandOutcome(words, undo, outcome);
             });
           });
}

void WindingController::ShowCommandOutcome(const CommandWords& words,
                                           const std::optional<CommandUndo>& undo,
                                           const CommandOutcome& outcome) {
  // Put back first, so that the operator reads the message over the window as it is again.
  if (outcome.acted == DriveActed::No && undo) Undo(*undo);
  // A stop that may not have arrived leaves Cycle Stop to touch again: the drive may be winding.
  if (outcome.acted == DriveActed::Unknown && words.name == CYCLE_STOP_WORDS.name) {
    const ButtonChange again[] = {{controls::CYCLE_STOP, true}};
    view_.ApplyButtons(again);
  }
  view_.Messages().ShowMessage(CommandFailureMessage(words, outcome));
}

CommandUndo WindingController::Before(std::span<const ButtonChange> changes) const {
  return RecordBefore(state_, changes,
                      [this](std::string_view control) { return view_.ControlEnabled(control); });
}

CommandUndo WindingController::ShowCycleStep(ButtonEvent event,
                                             ButtonStep (*step)(CycleState& state)) {
  CommandUndo undo = Before(ButtonStepFor(event).changes);
  ShowStep(step(state_));
  undo.changesAfter = windowChanges_;
  return undo;
}

void WindingController::Undo(const CommandUndo& undo) {
  if (windowChanges_ != undo.changesAfter) return;
  std::vector<ButtonChange> back = ButtonsToRestore(
      undo, [this](std::string_view control) { return view_.ControlEnabled(control); });
  // Putting a command back never takes Cycle Stop away: that needs the drive known to hold,
  // and a command that did not take effect says nothing of what the drive is doing.
  std::erase_if(back, [](const ButtonChange& change) {
    return change.button == controls::CYCLE_STOP && !change.enabled;
  });
  if (!back.empty()) view_.ApplyButtons(back);
  const bool modeChanged = state_.ManualMode != undo.before.ManualMode;
  RestoreCommandState(undo, state_);
  if (modeChanged) {
    view_.ShowMode(state_.ManualMode != 0 ? MANUAL_MODE_CAPTION : AUTO_MODE_CAPTION,
                   state_.ManualMode != 0);
  }
}

void WindingController::Deliver(const DriveAccess& access, std::function<void()> update) {
  if (!access.onWorker) {
    if (*open_) update();
    return;
  }
  queue_.Post([open = open_, update = std::move(update)] {
    if (*open) update();
  });
}

JogButtonFields* WindingController::JogButton(int controlId) {
  if (controlId == TRAVERSE_JOG_ID) return &traverseJog_;
  if (controlId == SPINDLE_JOG_ID) return &spindleJog_;
  return nullptr;
}

void WindingController::Queued(const Status& queued) {
  // Only a closing window refuses a job, and then nobody is left to tell.
  if (!queued && *open_) view_.Messages().ShowMessage(queued.Reason());
}

void WindingController::StartupTransfer() {
  if (!*open_) return;
  // Nothing else uses the line yet, so it runs here whatever the setting.
  windrel::StartupTransfer(Access(setup_.ControlData, view_.Messages(), false), setup_, recipe_);
}

void WindingController::StartLine(std::function<void()> open) {
  if (!*open_) return;
  if (!queue_.UseDriveThread(setup_.MultithreadState)) {
    open();
    StartupTransfer();
    return;
  }
  // What the transfer reads of the settings, as they are now.
  auto associations = std::make_shared<const ControlDataRecord>(setup_.ControlData);
  const bool loaded = setup_.ControlDataLoaded == 1;
  const SystemLimits limits = setup_;
  const std::int32_t coils = recipe_.NumCoils;
  Queued(queue_.Queue(
      "The start-up transfer", DriveQueue::Kind::Command,
      [this, open = std::move(open), associations, loaded, limits, coils](std::stop_token stop) {
        open();
        drive_.recipe.NumCoils = coils;
        windrel::StartupTransfer(Access(*associations, queue_.Messages(), true, std::move(stop)),
                                 loaded, limits, drive_.recipe);
      }));
}

void WindingController::StartDriveBeat() {
  if (!*open_) return;
  ShareBeatInputs();
  queue_.StartBeat(std::chrono::milliseconds(DRIVE_TIMER_INTERVAL),
                   [this](std::stop_token stop) { Beat(std::move(stop)); });
  if (setup_.MultithreadState == 0) queue_.SetBeatRunning(false);
}

void WindingController::ShareBeatInputs() {
  BeatInputs inputs;
  inputs.associations = std::make_shared<const ControlDataRecord>(setup_.ControlData);
  inputs.controlDataLoaded = setup_.ControlDataLoaded == 1;
  inputs.polling = state_.DrivePollingEnabled == 1;
  std::lock_guard lock(beatMutex_);
  beatInputs_ = std::move(inputs);
}

void WindingController::Beat(std::stop_token stop) {
  BeatInputs inputs;
  {
    std::lock_guard lock(beatMutex_);
    inputs = beatInputs_;
  }
  if (!inputs.controlDataLoaded || !inputs.associations) return;
  const DriveAccess access = Access(*inputs.associations, queue_.Messages(), true, std::move(stop));
  if (inputs.polling) PollJob(access);
  if (!Stopping(access)) PulseJob(access);
}

void WindingController::OnRunCoil(std::string_view layersText, std::string_view homeText,
                                  std::string_view recipeName) {
  if (!*open_) return;
  ShowStep(RunCoilStart(state_, recipe_, grid_, layersText, homeText));
  // Only what the recipe holds is copied here; the drive side fills its own tables.
  RecipeToSend sent = TakeRecipeToSend(recipe_);
  sentRows_ = sent.Rows;
  sentRecipe_ = recipeName;
  coilArmed_ = true;
  polledRow_ = 0;
  const std::uint64_t epoch = ++startEpoch_;
  // The record first, so that the command and all that follows belong to the new coil.
  journal_.Post(CoilStartedEntry(sent, recipeName, journal::Clock::now()));
  JournalCommand(controls::RUN_COIL);
  ShowCoilStart();
  Dispatch("RUN COIL", DriveQueue::Kind::Command,
           [this, sent = std::move(sent), epoch](const DriveAccess& access) {
             drive_.startEpoch = epoch;
             drive_.pendingStart.looksLeft = 0;
             StoreRecipeToSend(sent, drive_.recipe);
             drive_.rows.Start(drive_.recipe.NumRows);
             drive_.pulse.CoilArmed = 1;
             RunCoilTransfer(access, drive_.recipe);
           });
}

void WindingController::OnDriveTimer() {
  if (!*open_) return;
  if (setup_.MultithreadState != 0 && queue_.BeatStarted()) {
    // The drive thread keeps the beat; the window only hands over what it knows now.
    ShareBeatInputs();
    queue_.SetBeatRunning(true);
    return;
  }
  if (setup_.ControlDataLoaded != 1) return;
  if (state_.DrivePollingEnabled == 1) {
    Dispatch("The drive poll", DriveQueue::Kind::Poll,
             [this](const DriveAccess& access) { PollJob(access); });
  }
  Dispatch("The program pulse", DriveQueue::Kind::Pulse,
           [this](const DriveAccess& access) { PulseJob(access); });
}

void WindingController::PollJob(const DriveAccess& access) {
  access.link.Flush();
  PollResult poll = PollPass(access, drive_.recipe);
  poll.startEpoch = drive_.startEpoch;
  const journal::Time polled = journal::Clock::now();
  journal_.Post(PollSample(poll, polled));
  if (poll.syptErrorCode > 0) journal_.Post(DriveErrorEvent(poll.syptErrorCode, polled));
  LookForTheStart(access, poll);
  Deliver(access, [this, poll = std::move(poll)] { ShowPoll(poll); });
}

void WindingController::LookForTheStart(const DriveAccess& access, const PollResult& poll) {
  PendingStart& pending = drive_.pendingStart;
  if (pending.looksLeft == 0 || !poll.currentRowRead) return;
  if (poll.currentRow && *poll.currentRow >= 0) {
    // The drive shows a row: the start arrived, and the cycle began when it showed it.
    pending.looksLeft = 0;
    journal_.Post(journal::CoilMark{journal::Clock::now(), journal::CoilMarkKind::CycleStart});
    return;
  }
  if (--pending.looksLeft > 0) return;
  // Two more ticks without a row: the drive did not start. It gets its row back for a resume,
  // and the window is put back with Cycle Stop left available.
  DebugLogSuspend();
  PutRowBack(access, pending.rowBefore);
  DebugLogResume();
  drive_.recipe.CurrentRow = pending.rowBefore;
  const CommandOutcome outcome{DriveActed::No, pending.reason + " for two more drive ticks"};
  Deliver(access, [this, undo = pending.undo, outcome] {
    ShowCommandOutcome(CYCLE_START_WORDS, undo, outcome);
  });
}

void WindingController::PulseJob(const DriveAccess& access) {
  const PulseResult pulse = PulsePass(access, drive_.pulse);
  if (pulse.coilCounted) {
    ++coilsCounted_;
    // Rows the drive wound without their ever reaching it (the streaming was held up while it
    // went on): stale, on record and told, before the coil's end.
    std::vector<int> neverDelivered;
    const int rows = std::clamp(drive_.recipe.NumRows, 0, RECIPE_CAPACITY);
    for (int row = std::max(drive_.recipe.RowsSent, 0); row < rows; ++row) {
      neverDelivered.push_back(row);
    }
    drive_.recipe.RowsSent = rows;
    ReportMissedRows(access, neverDelivered);
    // Here rather than when the window takes it, so that a coil counted just before the
    // window closes is on record all the same.
    journal_.Post(journal::CoilEnded{journal::Clock::now(), journal::Outcome::Completed});
  }
  Deliver(access, [this, pulse] { ShowPulse(pulse); });
}

void WindingController::OnArrowTimer() {
  if (!*open_) return;
  view_.ShowArrows(arrows_.Tick(recipe_.TraverseMotion));
}

void WindingController::OnCycleStart() {
  if (!*open_) return;
  if (CycleStartRestarts(state_)) {
    if (!view_.AskYesNo(std::string(RESTART_QUESTION))) return;
    // The question is modal: meanwhile the coil may have finished, or the window closed.
    if (!*open_ || !CycleStartRestarts(state_)) return;
  }
  // The cycle's start is on record once the drive has it; the touch is on record now.
  JournalCommand(controls::CYCLE_START);
  // The drive starts its pass over the recipe again from row 0: the row polled before is an
  // earlier pass's.
  polledRow_ = 0;
  const std::uint64_t epoch = ++startEpoch_;
  CommandUndo undo = ShowCycleStep(ButtonEvent::CycleStart, CycleStartStep);
  DispatchCommand(
      "Cycle Start", CYCLE_START_WORDS, undo,
      [this, epoch, undo](const DriveAccess& access) {
        drive_.startEpoch = epoch;
        drive_.pendingStart.looksLeft = 0;
        const std::int32_t rowBefore = drive_.recipe.CurrentRow;
        const CommandOutcome outcome = CycleStartWrites(access, drive_.recipe);
        switch (outcome.acted) {
          case DriveActed::Yes:
          case DriveActed::Unknown:
            // A hold or a stop line lets the operator wind the coil again with Cycle Start alone.
            drive_.pulse.CoilArmed = 1;
            if (outcome.acted == DriveActed::Yes) {
              journal_.Post(
                  journal::CoilMark{journal::Clock::now(), journal::CoilMarkKind::CycleStart});
            }
            break;
          case DriveActed::Pending:
            drive_.pulse.CoilArmed = 1;
            drive_.pendingStart = {LOOKS_FOR_A_LOST_START, rowBefore, outcome.reason, undo};
            break;
          case DriveActed::No:
          case DriveActed::Superseded:
            break;
        }
        return outcome;
      },
      DriveQueue::Kind::Command, true);
}

void WindingController::OnCycleStop() {
  if (!*open_) return;
  JournalMark(journal::CoilMarkKind::Stop, controls::CYCLE_STOP);
  const std::uint64_t touch = ++stopsTouched_;
  DispatchCommand(
      "Cycle Stop", CYCLE_STOP_WORDS, ShowCycleStep(ButtonEvent::CycleStop, CycleStopStep),
      [this, touch](const DriveAccess& access) {
        // From here a start, resume or Home touched before it no longer stands.
        drive_.stopsRun = touch;
        return CycleStopWrites(access);
      },
      DriveQueue::Kind::Stop);
}

void WindingController::OnCycleResume() {
  if (!*open_) return;
  JournalMark(journal::CoilMarkKind::Resume, controls::CYCLE_RESUME);
  CommandUndo undo = ShowCycleStep(ButtonEvent::CycleResume, CycleResumeStep);
  const std::optional<std::int32_t> stopLine = TakeStopLineForResume(state_);
  DispatchCommand(
      "Cycle Resume", CYCLE_RESUME_WORDS, std::move(undo),
      [stopLine](const DriveAccess& access) { return CycleResumeWrites(access, stopLine); },
      DriveQueue::Kind::Command, true);
}

void WindingController::OnAutoManual() {
  if (!*open_) return;
  CommandUndo undo = Before({});
  const ModeStep step = AutoManualStep(state_);
  JournalCommand(std::string(AUTO_MANUAL_COMMAND) + ": " + std::string(step.caption));
  view_.ShowMode(step.caption, step.jogButtonsEnabled);
  undo.changesAfter = ++windowChanges_;
  DispatchCommand("Auto/Manual", step.manualMode != 0 ? MANUAL_MODE_WORDS : AUTO_MODE_WORDS,
                  std::move(undo), [manualMode = step.manualMode](const DriveAccess& access) {
                    return AutoManualWrites(access, manualMode);
                  });
}

void WindingController::OnHome() {
  if (!*open_) return;
  JournalCommand(controls::HOME);
  DispatchCommand(
      "Home", HOME_WORDS, std::nullopt,
      [](const DriveAccess& access) { return windrel::OnHome(access); }, DriveQueue::Kind::Command,
      true);
}

void WindingController::OnReset() {
  if (!*open_) return;
  JournalCommand(controls::RESET);
  // The reset is saved here, after whatever the saver still has to write.
  saver_.Flush();
  const ResetResult reset = windrel::OnReset(history_, store_, state_, recipe_);
  if (!reset.saved) view_.HistoryNotSaved(reset.saved.Reason());
  view_.ShowStatus(reset.status);
}

void WindingController::JogPress(int controlId, int x) {
  if (!*open_) return;
  JogButtonFields* button = JogButton(controlId);
  // The buttons are disabled in Auto Mode; a press that comes through anyway starts no jog.
  if (button == nullptr || state_.ManualMode == 0) return;
  DispatchJog(*button, windrel::JogPress(*button, x));
}

void WindingController::JogPressInDirection(int controlId, int direction) {
  if (!*open_) return;
  JogButtonFields* button = JogButton(controlId);
  if (button == nullptr || state_.ManualMode == 0 || (direction != -1 && direction != 1)) return;
  DispatchJog(*button, button->Press(direction));
}

void WindingController::JogRelease(int controlId) {
  if (!*open_) return;
  JogButtonFields* button = JogButton(controlId);
  // A release without its press (made in Auto Mode) has no jog bit to clear.
  if (button == nullptr || button->Load() == JogFields{}) return;
  DispatchJog(*button, button->Release());
}

void WindingController::DispatchJog(JogButtonFields& button, JogFields fields) {
  Dispatch(button.ControlId() == TRAVERSE_JOG_ID ? "Traverse Jog" : "Spindle Jog",
           DriveQueue::Kind::Command, [&button, fields](const DriveAccess& access) {
             RunJogWorker(button, fields, JogWriteTo(access.link));
           });
}

void WindingController::JogDelta(int controlId, int delta) {
  if (!*open_) return;
  if (const auto text = JogCounterStep(controlId, delta, setup_, state_)) {
    view_.ShowJogCounter(controlId, *text);
  }
}

void WindingController::Shutdown() {
  Shutdown({});
}

void WindingController::Shutdown(std::function<void()> close) {
  if (!*open_) return;
  *open_ = false;
  if (close && setup_.MultithreadState != 0) {
    queue_.Shutdown([close = std::move(close)](std::stop_token) { close(); });
    close = nullptr;
  } else {
    queue_.Shutdown();
  }
  if (close) close();
  // The drive thread is gone: what it counted goes into the history now, and onto the disk.
  TakeCountedCoils(false);
  saver_.Flush();
}

void WindingController::JournalCommand(std::string_view text) {
  journal_.Post(
      journal::Event{journal::Clock::now(), journal::EventKind::Command, std::string(text), 0});
}

void WindingController::JournalMark(journal::CoilMarkKind kind, std::string_view text) {
  journal_.Post(journal::CoilMark{journal::Clock::now(), kind});
  JournalCommand(text);
}

void WindingController::ShowStep(const ButtonStep& step) {
  ++windowChanges_;
  view_.ApplyButtons(step.changes);
}

void WindingController::ShowCoilStart() {
  NoteCoilStarted(history_, std::time(nullptr));
  saver_.Save(history_);
  view_.ShowCoilStart(CoilStartText(history_.OperatingTime));
}

void WindingController::ShowPoll(const PollResult& poll) {
  // Made before the drive had the newest RUN COIL or Cycle Start: an earlier pass's row.
  if (poll.startEpoch != startEpoch_) return;
  TakeLiveValues(poll, state_);
  recipe_.TraverseMotion = poll.traverseMotion;
  if (poll.currentRow) polledRow_ = *poll.currentRow;
  for (std::size_t i = 0; i < poll.fields.size(); ++i) {
    // A pass cut short by the window closing leaves the rest of the fields empty.
    if (!poll.fields[i].empty()) view_.ShowLiveField(static_cast<LiveField>(i), poll.fields[i]);
  }
  if (poll.sliderPosition) view_.MoveTraverseSlider(*poll.sliderPosition);
  if (poll.selectRow >= 0) view_.SelectGridRow(poll.selectRow);
  // With the row this poll stored (or, when its read failed, the one before).
  if (const auto rows = sentRows_) {
    ShowStopLine(
        StopLineCheck(rows->data(), static_cast<std::int32_t>(rows->size()), polledRow_, state_));
  }
}

void WindingController::ShowStopLine(const StopLineResult& result) {
  if (result.stopped) ShowStep(result.buttons);
}

void WindingController::ShowPulse(const PulseResult& pulse) {
  TakeCountedCoils(true);
  if (pulse.unstartedCoil) view_.Messages().ShowMessage(UNSTARTED_COIL_MESSAGE);
  if (!pulse.coilCounted) return;
  coilArmed_ = false;
  state_.RecipeEditable = pulse.buttons.recipeEditable;
  state_.Cycle = CyclePhase::Idle;
  ShowStep(pulse.buttons);
}

void WindingController::TakeCountedCoils(bool show) {
  const int coils = coilsCounted_.exchange(0);
  if (coils == 0) return;
  for (int i = 0; i < coils; ++i) CountCompletedCoil(history_);
  saver_.Save(history_);
  if (!show) return;
  view_.ShowCounters(std::to_string(history_.CoilCount), std::to_string(history_.TotalCoilCount));
}

}  // namespace windrel
