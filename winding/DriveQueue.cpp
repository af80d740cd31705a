#include "DriveQueue.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "DebugCheck.h"
#include "WorkerPriority.h"

namespace windrel {

namespace {

// One modal message the drive thread waits for. Shared with the posted update, which may run
// after the drive thread stopped waiting (at shutdown) and must then show nothing.
struct MessageWait {
  std::mutex mutex;
  std::condition_variable_any closedChanged;
  bool closed = false;
  bool abandoned = false;
};

}  // namespace

DriveQueue::DriveQueue(UiSink& ui, MessageSink& windowMessages, Clock clock)
    : ui_(ui),
      windowMessages_(windowMessages),
      clock_(std::move(clock)),
      windowThread_(std::this_thread::get_id()),
      thread_([this](std::stop_token stop) { Run(std::move(stop)); }) {}

DriveQueue::~DriveQueue() {
  Shutdown();
}

Status DriveQueue::Queue(const char* name, Kind kind, Job job) {
  const auto now = clock_();
  {
    std::lock_guard lock(mutex_);
    if (closing_) return Status::Failure(std::string(name) + " not sent: the window is closing");
    if (kind != Kind::Command) {
      // A newer tick replaces the one still waiting, in its place in line.
      const auto same = std::find_if(waiting_.begin(), waiting_.end(),
                                     [kind](const Entry& entry) { return entry.kind == kind; });
      if (same != waiting_.end()) {
        *same = Entry{kind, now, std::move(job)};
        return Status::Ok();
      }
    }
    waiting_.push_back(Entry{kind, now, std::move(job)});
  }
  changed_.notify_all();
  return Status::Ok();
}

bool DriveQueue::Idle() const {
  std::lock_guard lock(mutex_);
  return waiting_.empty() && !running_;
}

int DriveQueue::Waiting() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(waiting_.size());
}

void DriveQueue::Run(std::stop_token stop) {
  // Best effort: a station without the right to raise it runs the line at normal priority.
  RaiseWorkerPriority();
  std::unique_lock lock(mutex_);
  while (true) {
    if (!changed_.wait(lock, stop, [this] { return !waiting_.empty(); })) return;
    Entry entry = std::move(waiting_.front());
    waiting_.pop_front();
    running_ = true;
    lock.unlock();
    RunOne(entry, stop);
    // Whatever the job captured goes here, off the lock.
    entry.job = nullptr;
    lock.lock();
    running_ = false;
    changed_.notify_all();
  }
}

void DriveQueue::RunOne(Entry& entry, std::stop_token stop) {
  if (stop.stop_requested()) return;
  if (entry.kind != Kind::Command && clock_() - entry.queued >= TICK_GIVE_UP) return;
  DebugLogSuspend();
  entry.job(stop);
  DebugLogResume();
}

void DriveQueue::WaitIdle() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return closing_ || (waiting_.empty() && !running_); });
}

void DriveQueue::Shutdown() {
  {
    std::lock_guard lock(mutex_);
    if (closing_) return;
    closing_ = true;
    waiting_.clear();
  }
  changed_.notify_all();
  // Wakes the thread from its wait for work or for a message, and tells the running job.
  thread_.request_stop();
  if (thread_.joinable()) thread_.join();
}

void DriveQueue::Post(UiSink::Update update) {
  if (thread_.get_stop_token().stop_requested()) return;
  ui_.Post(std::move(update));
}

void DriveQueue::JobMessages::ShowMessage(const std::string& text) {
  queue_.ShowMessageAndWait(text);
}

void DriveQueue::ShowMessageAndWait(const std::string& text) {
  if (std::this_thread::get_id() == windowThread_) {
    windowMessages_.ShowMessage(text);
    return;
  }
  const std::stop_token stop = thread_.get_stop_token();
  if (stop.stop_requested()) return;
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
  if (!wait->closedChanged.wait(lock, stop, [&] { return wait->closed; })) {
    wait->abandoned = true;
  }
}

}  // namespace windrel
