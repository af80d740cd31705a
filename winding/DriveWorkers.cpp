#include "DriveWorkers.h"

#include <memory>
#include <system_error>
#include <utility>

#include "DebugCheck.h"
#include "WorkerPriority.h"

namespace windrel {

namespace {

// One modal message a worker waits for. Shared with the posted update, which may run after
// the worker stopped waiting (at shutdown) and must then show nothing.
struct MessageWait {
  std::mutex mutex;
  std::condition_variable_any closedChanged;
  bool closed = false;
  bool abandoned = false;
};

}  // namespace

DriveWorkers::DriveWorkers(UiSink& ui, MessageSink& windowMessages, Clock clock)
    : ui_(ui),
      windowMessages_(windowMessages),
      clock_(std::move(clock)),
      uiThread_(std::this_thread::get_id()) {}

DriveWorkers::~DriveWorkers() {
  Shutdown();
}

Status DriveWorkers::RunCoilThread(Body body) {
  return Start("RunCoilThread", Kind::Transfer, std::move(body));
}
Status DriveWorkers::CycleStartThread(Body body) {
  return Start("CycleStartThread", Kind::Transfer, std::move(body));
}
Status DriveWorkers::CycleStopThread(Body body) {
  return Start("CycleStopThread", Kind::Command, std::move(body));
}
Status DriveWorkers::CycleResumeThread(Body body) {
  return Start("CycleResumeThread", Kind::Command, std::move(body));
}
Status DriveWorkers::ModeThread(int manualMode, ModeBody body) {
  return Start("ModeThread", Kind::Command,
               [manualMode, body = std::move(body)](std::stop_token stop) {
                 body(manualMode, std::move(stop));
               });
}
Status DriveWorkers::HomeThread(Body body) {
  return Start("HomeThread", Kind::Command, std::move(body));
}
Status DriveWorkers::TraverseJogThread(Body body) {
  return Start("TraverseJogThread", Kind::Command, std::move(body));
}
Status DriveWorkers::SpindleJogThread(Body body) {
  return Start("SpindleJogThread", Kind::Command, std::move(body));
}
Status DriveWorkers::PollThread(Body body) {
  return Start("PollThread", Kind::Tick, std::move(body));
}
Status DriveWorkers::PulseThread(Body body) {
  return Start("PulseThread", Kind::Tick, std::move(body));
}

bool DriveWorkers::UseWorker(int multithreadState) const {
  return multithreadState != 0 || !Idle();
}

bool DriveWorkers::Idle() const {
  std::lock_guard lock(mutex_);
  return active_ == 0;
}

Status DriveWorkers::Start(const char* name, Kind kind, Body body) {
  // The wait of a drive tick counts from the tick itself, not from whenever its thread runs.
  const auto started = clock_();
  std::lock_guard lock(mutex_);
  if (closing_) return Status::Failure(std::string(name) + " not started: the window is closing");
  ReapLocked();
  const DriveLock::Ticket ticket = lock_.TakeTicket();
  const std::uint64_t id = nextId_++;
  try {
    // The thread cannot end before it is recorded: Finished waits for mutex_, held here.
    threads_.emplace(id, std::thread([this, kind, ticket, started, id, body = std::move(body)] {
                       Run(kind, ticket, started, body);
                       Finished(id, kind);
                     }));
  } catch (const std::system_error& error) {
    lock_.Abandon(ticket);
    return Status::Failure(std::string(name) + " could not start a thread: " + error.what());
  }
  ++active_;
  if (kind == Kind::Transfer) ++transfers_;
  return Status::Ok();
}

namespace {
constexpr const char* kTransferUnderWay =
    "the recipe is being sent to the drive; try again when the transfer has ended";
}  // namespace

Status DriveWorkers::RunBesideTransfers(const std::function<void()>& body) {
  {
    std::lock_guard lock(mutex_);
    if (closing_) return Status::Failure("the window is closing");
    if (transfers_ > 0) return Status::Failure(kTransferUnderWay);
  }
  // Only this thread starts transfers, so none can start while the body runs.
  body();
  return Status::Ok();
}

Status DriveWorkers::RunBesideWorkers(const std::function<void()>& body,
                                      std::chrono::milliseconds patience) {
  DriveLock::Ticket ticket = 0;
  bool inLine = false;
  {
    std::lock_guard lock(mutex_);
    if (closing_) return Status::Failure("the window is closing");
    if (transfers_ > 0) return Status::Failure(kTransferUnderWay);
    inLine = active_ > 0;
    if (inLine) ticket = lock_.TakeTicket();
  }
  // Only this thread starts workers, so none can start while the body runs.
  if (!inLine) {
    body();
    return Status::Ok();
  }
  if (!lock_.AcquireUntil(ticket, std::chrono::steady_clock::now() + patience)) {
    return Status::Failure("the drive line stayed busy for " + std::to_string(patience.count()) +
                           " ms; try again");
  }
  body();
  lock_.Release();
  return Status::Ok();
}

void DriveWorkers::Run(Kind kind, DriveLock::Ticket ticket,
                       std::chrono::steady_clock::time_point started, const Body& body) {
  // Best effort: a station without the right to raise it runs its workers at normal priority.
  RaiseWorkerPriority();
  const std::stop_token stop = stop_.get_token();
  if (!lock_.Acquire(ticket, stop)) return;
  const bool staleTick = kind == Kind::Tick && clock_() - started >= TICK_GIVE_UP;
  if (!staleTick && !stop.stop_requested()) {
    DebugLogSuspend();
    body(stop);
    DebugLogResume();
  }
  lock_.Release();
}

void DriveWorkers::Finished(std::uint64_t id, Kind kind) {
  std::lock_guard lock(mutex_);
  ended_.push_back(id);
  if (kind == Kind::Transfer) --transfers_;
  if (--active_ == 0) allEnded_.notify_all();
}

void DriveWorkers::ReapLocked() {
  // An ended worker has left its body and only returns from its thread function, so these
  // joins do not wait for any exchange.
  for (const std::uint64_t id : ended_) {
    auto found = threads_.find(id);
    if (found == threads_.end()) continue;
    found->second.join();
    threads_.erase(found);
  }
  ended_.clear();
}

void DriveWorkers::WaitIdle() {
  std::unique_lock lock(mutex_);
  allEnded_.wait(lock, [&] { return active_ == 0; });
  ReapLocked();
}

void DriveWorkers::Shutdown() {
  std::map<std::uint64_t, std::thread> threads;
  {
    std::lock_guard lock(mutex_);
    closing_ = true;
    threads.swap(threads_);
    ended_.clear();
  }
  // Wakes the workers waiting for the lock and those waiting for a message to close.
  stop_.request_stop();
  for (auto& [id, thread] : threads) thread.join();
}

void DriveWorkers::Post(UiSink::Update update) {
  if (stop_.stop_requested()) return;
  ui_.Post(std::move(update));
}

void DriveWorkers::WorkerMessages::ShowMessage(const std::string& text) {
  workers_.ShowMessageAndWait(text);
}

void DriveWorkers::ShowMessageAndWait(const std::string& text) {
  if (std::this_thread::get_id() == uiThread_) {
    windowMessages_.ShowMessage(text);
    return;
  }
  if (stop_.stop_requested()) return;
  auto wait = std::make_shared<MessageWait>();
  ui_.Post([wait, text, &messages = windowMessages_] {
    {
      std::lock_guard lock(wait->mutex);
      if (wait->abandoned) return;
    }
    messages.ShowMessage(text);
    {
      std::lock_guard lock(wait->mutex);
      wait->closed = true;
    }
    wait->closedChanged.notify_all();
  });
  std::unique_lock lock(wait->mutex);
  if (!wait->closedChanged.wait(lock, stop_.get_token(), [&] { return wait->closed; })) {
    wait->abandoned = true;
  }
}

}  // namespace windrel
