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
    if (kind == Kind::Stop) {
      // Behind the stops already waiting, ahead of everything else.
      const auto firstOther =
          std::find_if(waiting_.begin(), waiting_.end(),
                       [](const Entry& entry) { return entry.kind != Kind::Stop; });
      waiting_.insert(firstOther, Entry{kind, now, std::move(job)});
      changed_.notify_all();
      return Status::Ok();
    }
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

bool DriveQueue::UseDriveThread(int multithreadState) {
  if (multithreadState != 0) return true;
  std::lock_guard lock(mutex_);
  beatRunning_ = false;
  return !waiting_.empty() || running_;
}

void DriveQueue::Run(std::stop_token stop) {
  // Best effort: a station without the right to raise it runs the line at normal priority.
  RaiseWorkerPriority();
  RunJobs(stop);
  Job last;
  {
    std::lock_guard lock(mutex_);
    last = std::move(last_);
  }
  // Not to be stopped: it is what the closing window asked for.
  if (last) last(std::stop_token{});
}

void DriveQueue::RunJobs(std::stop_token stop) {
  std::unique_lock lock(mutex_);
  while (true) {
    RunBeatIfDue(lock, stop);
    if (stop.stop_requested()) return;
    if (waiting_.empty()) {
      const auto work = [this] { return !waiting_.empty(); };
      if (beat_ && beatRunning_) {
        changed_.wait_until(lock, stop, nextBeat_, work);
      } else {
        changed_.wait(lock, stop, [&] { return work() || (beat_ && beatRunning_); });
      }
      continue;
    }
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

void DriveQueue::RunBeatIfDue(std::unique_lock<std::mutex>& lock, std::stop_token stop) {
  if (!beat_ || !beatRunning_ || closing_) return;
  const auto now = std::chrono::steady_clock::now();
  if (now < nextBeat_) return;
  // Periods missed behind a long job are not made up: the next beat is a period on.
  nextBeat_ += beatPeriod_;
  if (nextBeat_ <= now) nextBeat_ = now + beatPeriod_;
  running_ = true;
  lock.unlock();
  DebugLogSuspend();
  beat_(stop);
  DebugLogResume();
  lock.lock();
  running_ = false;
  changed_.notify_all();
}

void DriveQueue::StartBeat(std::chrono::milliseconds period, Job beat) {
  {
    std::lock_guard lock(mutex_);
    if (beat_ || closing_) return;
    beat_ = std::move(beat);
    beatPeriod_ = period;
    beatRunning_ = true;
    nextBeat_ = std::chrono::steady_clock::now() + period;
  }
  changed_.notify_all();
}

void DriveQueue::SetBeatRunning(bool running) {
  {
    std::lock_guard lock(mutex_);
    if (!beat_ || beatRunning_ == running) return;
    beatRunning_ = running;
    if (running) nextBeat_ = std::chrono::steady_clock::now() + beatPeriod_;
  }
  changed_.notify_all();
}

bool DriveQueue::BeatStarted() const {
  std::lock_guard lock(mutex_);
  return static_cast<bool>(beat_);
}

void DriveQueue::RunUrgent() {
  if (std::this_thread::get_id() != thread_.get_id()) return;
  const std::stop_token stop = thread_.get_stop_token();
  std::unique_lock lock(mutex_);
  if (inUrgent_) return;
  while (!waiting_.empty() && waiting_.front().kind == Kind::Stop && !stop.stop_requested()) {
    Entry entry = std::move(waiting_.front());
    waiting_.pop_front();
    inUrgent_ = true;
    lock.unlock();
    RunOne(entry, stop);
    entry.job = nullptr;
    lock.lock();
    inUrgent_ = false;
  }
}

void DriveQueue::RunOne(Entry& entry, std::stop_token stop) {
  if (stop.stop_requested()) return;
  const bool tick = entry.kind == Kind::Poll || entry.kind == Kind::Pulse;
  if (tick && clock_() - entry.queued >= TICK_GIVE_UP) return;
  DebugLogSuspend();
  entry.job(stop);
  DebugLogResume();
}

void DriveQueue::WaitIdle() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return closing_ || (waiting_.empty() && !running_); });
}

void DriveQueue::Shutdown(Job last) {
  {
    std::lock_guard lock(mutex_);
    if (closing_) return;
    closing_ = true;
    waiting_.clear();
    last_ = std::move(last);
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
  // Before the message can be shown, so that nobody who sees it finds the drive side busy.
  waitingForOperator_ = true;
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
  waitingForOperator_ = false;
}

}  // namespace windrel
