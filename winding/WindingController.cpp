#include "WindingController.h"

#include <ctime>
#include <utility>

#include "ControlNames.h"
#include "CycleCommands.h"
#include "PollSample.h"
#include "RecipeCapture.h"
#include "RunCoil.h"
#include "StartupTransfer.h"
#include "StatusTexts.h"

namespace windrel {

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
                                      bool onWorker, std::stop_token stop) {
  return DriveAccess{link_, associations, messages, onWorker, std::move(stop), &drive_.rows};
}

void WindingController::Dispatch(const char* name, DriveQueue::Kind kind, DriveJob job) {
  if (!queue_.UseDriveThread(setup_.MultithreadState)) {
    job(Access(setup_.ControlData, view_.Messages(), false));
    return;
  }
  // The job sends the associations as they are now: an administrator's Apply counts from the
  // next job on, never half-way through this one.
  auto associations = std::make_shared<const ControlDataRecord>(setup_.ControlData);
  Queued(queue_.Queue(name, kind, [this, associations, job = std::move(job)](std::stop_token stop) {
    job(Access(*associations, queue_.Messages(), true, std::move(stop)));
  }));
}

void WindingController::DispatchCommand(const char* name, CommandWords words,
                                        std::optional<CommandUndo> undo, CommandJob job) {
  Dispatch(name, DriveQueue::Kind::Command,
           [this, words, undo = std::move(undo), job = std::move(job)](const DriveAccess& access) {
             CommandOutcome outcome = job(access);
             // Closing: nobody is left to tell.
             if (outcome.acted == DriveActed::Yes || Stopping(access)) return;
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
  const std::vector<ButtonChange> back = ButtonsToRestore(
      undo, [this](std::string_view control) { return view_.ControlEnabled(control); });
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

void WindingController::OnRunCoil(std::string_view layersText, std::string_view homeText,
                                  std::string_view recipeName) {
  if (!*open_) return;
  ShowStep(RunCoilStart(state_, recipe_, grid_, layersText, homeText));
  // Only what the recipe holds is copied here; the drive side fills its own tables.
  RecipeToSend sent = TakeRecipeToSend(recipe_);
  sentRows_ = sent.Rows;
  sentRecipe_ = recipeName;
  polledRow_ = 0;
  // The record first, so that the command and all that follows belong to the new coil.
  journal_.Post(CoilStartedEntry(sent, recipeName, journal::Clock::now()));
  JournalCommand(controls::RUN_COIL);
  ShowCoilStart();
  Dispatch("RUN COIL", DriveQueue::Kind::Command,
           [this, sent = std::move(sent)](const DriveAccess& access) {
             StoreRecipeToSend(sent, drive_.recipe);
             drive_.rows.Start(drive_.recipe.NumRows);
             drive_.pulse.CoilArmed = 1;
             RunCoilTransfer(access, drive_.recipe);
           });
}

void WindingController::OnDriveTimer() {
  if (!*open_ || setup_.ControlDataLoaded != 1) return;
  if (state_.DrivePollingEnabled == 1) {
    Dispatch("The drive poll", DriveQueue::Kind::Poll, [this](const DriveAccess& access) {
      access.link.Flush();
      PollResult poll = PollPass(access, drive_.recipe);
      const journal::Time polled = journal::Clock::now();
      journal_.Post(PollSample(poll, polled));
      if (poll.syptErrorCode > 0) journal_.Post(DriveErrorEvent(poll.syptErrorCode, polled));
      Deliver(access, [this, poll = std::move(poll)] { ShowPoll(poll); });
    });
    // On the drive thread this is an earlier tick's row; inline it is this tick's.
    if (const auto rows = sentRows_) {
      ShowStopLine(
          StopLineCheck(rows->data(), static_cast<std::int32_t>(rows->size()), polledRow_, state_));
    }
  }
  Dispatch("The program pulse", DriveQueue::Kind::Pulse, [this](const DriveAccess& access) {
    const PulseResult pulse = PulsePass(access, drive_.pulse);
    if (pulse.coilCounted) {
      ++coilsCounted_;
      // Here rather than when the window takes it, so that a coil counted just before the
      // window closes is on record all the same.
      journal_.Post(journal::CoilEnded{journal::Clock::now(), journal::Outcome::Completed});
    }
    Deliver(access, [this, pulse] { ShowPulse(pulse); });
  });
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
  JournalMark(journal::CoilMarkKind::CycleStart, controls::CYCLE_START);
  DispatchCommand("Cycle Start", CYCLE_START_WORDS,
                  ShowCycleStep(ButtonEvent::CycleStart, CycleStartStep),
                  [this](const DriveAccess& access) {
                    const CommandOutcome outcome = CycleStartWrites(access, drive_.recipe);
                    // A hold or a stop line lets the operator wind the coil again with Cycle
                    // Start alone.
                    if (outcome.acted != DriveActed::No) drive_.pulse.CoilArmed = 1;
                    return outcome;
                  });
}

void WindingController::OnCycleStop() {
  if (!*open_) return;
  JournalMark(journal::CoilMarkKind::Stop, controls::CYCLE_STOP);
  DispatchCommand("Cycle Stop", CYCLE_STOP_WORDS,
                  ShowCycleStep(ButtonEvent::CycleStop, CycleStopStep),
                  [](const DriveAccess& access) { return CycleStopWrites(access); });
}

void WindingController::OnCycleResume() {
  if (!*open_) return;
  JournalMark(journal::CoilMarkKind::Resume, controls::CYCLE_RESUME);
  CommandUndo undo = ShowCycleStep(ButtonEvent::CycleResume, CycleResumeStep);
  const std::optional<std::int32_t> stopLine = TakeStopLineForResume(state_);
  DispatchCommand(
      "Cycle Resume", CYCLE_RESUME_WORDS, std::move(undo),
      [stopLine](const DriveAccess& access) { return CycleResumeWrites(access, stopLine); });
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
  DispatchCommand("Home", HOME_WORDS, std::nullopt,
                  [](const DriveAccess& access) { return windrel::OnHome(access); });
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
  if (!*open_) return;
  *open_ = false;
  queue_.Shutdown();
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
  TakeLiveValues(poll, state_);
  recipe_.TraverseMotion = poll.traverseMotion;
  if (poll.currentRow) polledRow_ = *poll.currentRow;
  for (std::size_t i = 0; i < poll.fields.size(); ++i) {
    // A pass cut short by the window closing leaves the rest of the fields empty.
    if (!poll.fields[i].empty()) view_.ShowLiveField(static_cast<LiveField>(i), poll.fields[i]);
  }
  if (poll.sliderPosition) view_.MoveTraverseSlider(*poll.sliderPosition);
  if (poll.selectRow >= 0) view_.SelectGridRow(poll.selectRow);
}

void WindingController::ShowStopLine(const StopLineResult& result) {
  if (result.stopped) ShowStep(result.buttons);
}

void WindingController::ShowPulse(const PulseResult& pulse) {
  TakeCountedCoils(true);
  if (pulse.unstartedCoil) view_.Messages().ShowMessage(UNSTARTED_COIL_MESSAGE);
  if (!pulse.coilCounted) return;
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
