#include "WindingController.h"

#include <ctime>
#include <utility>

#include "CycleCommands.h"
#include "RecipeCapture.h"
#include "RunCoil.h"
#include "SharedInt.h"
#include "StartupTransfer.h"
#include "StatusTexts.h"

namespace windrel {

WindingController::WindingController(WindingParts parts, WindingView& view, UiSink& ui,
                                     DriveWorkers::Clock clock)
    : setup_(parts.setup),
      recipe_(parts.recipe),
      grid_(parts.grid),
      link_(parts.link),
      history_(parts.history),
      store_(parts.store),
      view_(view),
      workers_(ui, view.Messages(), std::move(clock)),
      saver_(store_.Path(), [this](const std::string& reason) {
        PostToView([this, reason] { view_.HistoryNotSaved(reason); });
      }) {}

WindingController::~WindingController() {
  Shutdown();
}

DriveAccess WindingController::InlineAccess() {
  return {link_, setup_.ControlData, view_.Messages(), false, {}};
}

DriveAccess WindingController::WorkerAccess(std::stop_token stop) {
  return {link_, setup_.ControlData, workers_.Messages(), true, std::move(stop)};
}

bool WindingController::OnWorker() const {
  return workers_.UseWorker(setup_.MultithreadState);
}

JogButtonFields* WindingController::JogButton(int controlId) {
  if (controlId == TRAVERSE_JOG_ID) return &traverseJog_;
  if (controlId == SPINDLE_JOG_ID) return &spindleJog_;
  return nullptr;
}

template <typename Update>
void WindingController::PostToView(Update update) {
  workers_.Post([open = open_, update = std::move(update)]() mutable {
    if (*open) update();
  });
}

void WindingController::Started(const Status& started) {
  // Only a thread the system could not start lands here while the window is open.
  if (!started && *open_) view_.Messages().ShowMessage(started.Reason());
}

void WindingController::StartupTransfer() {
  if (!*open_) return;
  windrel::StartupTransfer(InlineAccess(), setup_, recipe_);
}

void WindingController::OnRunCoil(std::string_view layersText, std::string_view homeText) {
  if (!*open_) return;
  if (!OnWorker()) {
    ShowStep(RunCoilStart(state_, recipe_, grid_, layersText, homeText));
    capturedRows_ = std::make_shared<const std::vector<RecipeRow>>(
        recipe_.RowData.get(), recipe_.RowData.get() + recipe_.NumRows);
    ShowCoilStart();
    RunCoilTransfer(InlineAccess(), recipe_);
    return;
  }
  // The rows are read from the grid here and stored into the recipe by the worker under the
  // lock: a poll worker of an earlier tick may be streaming from the table right now.
  const ButtonStep step = RunCoilStep(state_);
  CaptureFields(layersText, homeText, recipe_);
  auto rows = std::make_shared<const std::vector<RecipeRow>>(ReadGridRows(grid_));
  capturedRows_ = rows;
  ShowStep(step);
  ShowCoilStart();
  Started(workers_.RunCoilThread([this, rows = std::move(rows)](std::stop_token stop) {
    StoreRows(*rows, recipe_);
    RunCoilTransfer(WorkerAccess(std::move(stop)), recipe_);
  }));
}

void WindingController::OnDriveTimer() {
  if (!*open_ || setup_.ControlDataLoaded != 1) return;
  if (!OnWorker()) {
    const DriveTickResult tick = DriveTick(InlineAccess(), true, recipe_, state_);
    if (tick.polled) {
      ShowPoll(tick.poll);
      ShowStopLine(tick.stopLine);
    }
    if (tick.pulse.coilCounted) ++coilsCounted_;
    ShowPulse(tick.pulse);
    return;
  }
  if (state_.DrivePollingEnabled == 1) {
    link_.Flush();
    Started(workers_.PollThread([this](std::stop_token stop) {
      PollResult poll = PollPass(WorkerAccess(std::move(stop)), recipe_, state_);
      PostToView([this, poll = std::move(poll)] { ShowPoll(poll); });
    }));
    // With the row an earlier tick stored, over the rows this thread keeps.
    if (const auto rows = capturedRows_) {
      ShowStopLine(StopLineCheck(rows->data(), static_cast<std::int32_t>(rows->size()),
                                 SharedLoad(recipe_.CurrentRow), state_));
    }
  }
  Started(workers_.PulseThread([this](std::stop_token stop) {
    const PulseResult pulse = PulsePass(WorkerAccess(std::move(stop)), state_);
    // Counted here, so that a coil whose update never runs (the window closed) is not lost.
    if (pulse.coilCounted) ++coilsCounted_;
    PostToView([this, pulse] { ShowPulse(pulse); });
  }));
}

void WindingController::OnArrowTimer() {
  if (!*open_) return;
  view_.ShowArrows(arrows_.Tick(SharedLoad(recipe_.TraverseMotion)));
}

void WindingController::OnCycleStart() {
  if (!*open_) return;
  ShowStep(CycleStartStep(state_));
  if (!OnWorker()) {
    CycleStartWrites(InlineAccess(), recipe_);
    return;
  }
  Started(workers_.CycleStartThread(
      [this](std::stop_token stop) { CycleStartWrites(WorkerAccess(std::move(stop)), recipe_); }));
}

void WindingController::OnCycleStop() {
  if (!*open_) return;
  ShowStep(CycleStopStep(state_));
  if (!OnWorker()) {
    CycleStopWrites(InlineAccess());
    return;
  }
  Started(workers_.CycleStopThread(
      [this](std::stop_token stop) { CycleStopWrites(WorkerAccess(std::move(stop))); }));
}

void WindingController::OnCycleResume() {
  if (!*open_) return;
  ShowStep(CycleResumeStep(state_));
  if (!OnWorker()) {
    CycleResumeWrites(InlineAccess(), state_);
    return;
  }
  Started(workers_.CycleResumeThread(
      [this](std::stop_token stop) { CycleResumeWrites(WorkerAccess(std::move(stop)), state_); }));
}

void WindingController::OnAutoManual() {
  if (!*open_) return;
  const ModeStep step = AutoManualStep(state_);
  view_.ShowMode(step.caption, step.jogButtonsEnabled);
  if (!OnWorker()) {
    AutoManualWrites(InlineAccess(), step.manualMode);
    return;
  }
  Started(workers_.ModeThread(step.manualMode, [this](int manualMode, std::stop_token stop) {
    AutoManualWrites(WorkerAccess(std::move(stop)), manualMode);
  }));
}

void WindingController::OnHome() {
  if (!*open_) return;
  if (!OnWorker()) {
    windrel::OnHome(InlineAccess());
    return;
  }
  Started(workers_.HomeThread(
      [this](std::stop_token stop) { windrel::OnHome(WorkerAccess(std::move(stop))); }));
}

void WindingController::OnReset() {
  if (!*open_) return;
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
  StartJogWorker(*button, windrel::JogPress(*button, x));
}

void WindingController::JogPressInDirection(int controlId, int direction) {
  if (!*open_) return;
  JogButtonFields* button = JogButton(controlId);
  if (button == nullptr || state_.ManualMode == 0 || (direction != -1 && direction != 1)) return;
  StartJogWorker(*button, button->Press(direction));
}

void WindingController::JogRelease(int controlId) {
  if (!*open_) return;
  JogButtonFields* button = JogButton(controlId);
  // A release without its press (made in Auto Mode) has no jog bit to clear.
  if (button == nullptr || button->Load() == JogFields{}) return;
  StartJogWorker(*button, button->Release());
}

void WindingController::StartJogWorker(JogButtonFields& button, JogFields fields) {
  if (!OnWorker()) {
    RunJogWorker(button, fields, JogWriteTo(link_));
    return;
  }
  DriveWorkers::Body body = [this, &button, fields](std::stop_token) {
    RunJogWorker(button, fields, JogWriteTo(link_));
  };
  Started(button.ControlId() == TRAVERSE_JOG_ID ? workers_.TraverseJogThread(std::move(body))
                                                : workers_.SpindleJogThread(std::move(body)));
}

void WindingController::JogDelta(int controlId, int delta) {
  if (!*open_) return;
  if (const auto text = JogCounterStep(controlId, delta, setup_, state_)) {
    view_.ShowJogCounter(controlId, *text);
  }
}

Status WindingController::EditRecipe(const std::function<void()>& edit) {
  if (!*open_) return Status::Failure("the window is closing");
  return workers_.RunBesideWorkers(edit, RECIPE_EDIT_PATIENCE);
}

Status WindingController::EditRecipeSettings(const std::function<void()>& edit) {
  if (!*open_) return Status::Failure("the window is closing");
  return workers_.RunBesideTransfers(edit);
}

void WindingController::Shutdown() {
  if (!*open_) return;
  *open_ = false;
  workers_.Shutdown();
  // The workers are gone: what they counted goes into the history now, and onto the disk.
  TakeCountedCoils(false);
  saver_.Flush();
}

void WindingController::ShowStep(const ButtonStep& step) {
  view_.ApplyButtons(step.changes);
  if (step.recipeEditable >= 0) view_.SetRecipeEditable(step.recipeEditable);
}

void WindingController::ShowCoilStart() {
  NoteCoilStarted(history_, std::time(nullptr));
  saver_.Save(history_);
  view_.ShowCoilStart(CoilStartText(history_.OperatingTime));
}

void WindingController::ShowPoll(const PollResult& poll) {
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
  if (pulse.coilCounted) ShowStep(pulse.buttons);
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
