// The drive thread: one long-lived thread owns the drive line and runs the window's drive jobs
// from one queue, in the order they were queued, so the window answers a touch while the line
// is busy for seconds.
//
// A drive tick queues at most one poll and one pulse job: a tick whose job of the same kind is
// still waiting takes that job's place instead of lining up behind it, so a line that hangs or
// a message nobody closes never piles work up. A tick job that waited TICK_GIVE_UP or more ends
// without an exchange. Commands are never dropped.
//
// A Cycle Stop goes first: it is queued ahead of every waiting job, and a job that is running
// lets it through between two of its exchanges (RunUrgent), so a stop never waits behind a
// transfer or a tick.
//
// The drive's beat can be the drive thread's own (StartBeat): a steady-clock deadline every
// period, so that nothing the window's thread does (a repaint, a dialog, a slow display) delays
// the poll, the streaming or the program pulse.
//
// A job reaches the window only through Post (what to show, run later on the window's thread)
// and Messages (a modal message: the drive thread makes no further exchange until the operator
// closed it, or the queue shuts down).
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>

#include "MessageSink.h"
#include "Status.h"
#include "UiSink.h"

namespace windrel {

class DriveQueue {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  // One job's drive exchanges. `stop` is requested when the window closes: end before the next
  // exchange.
  using Job = std::function<void(std::stop_token stop)>;

  enum class Kind {
    Command,  // never dropped
    Poll,     // part A of the drive tick
    Pulse,    // part B of the drive tick
    Stop,     // Cycle Stop: ahead of every waiting job, and between a running job's exchanges
  };

  // A tick job that waited this long is dropped.
  static constexpr std::chrono::milliseconds TICK_GIVE_UP{500};

  // Construct on the window's thread. `ui` and `windowMessages` belong to the window and outlive
  // this object; `windowMessages` is only ever called on the window's thread. `clock` measures
  // how long a tick job waited.
  DriveQueue(
      UiSink& ui, MessageSink& windowMessages,
      Clock clock = [] { return std::chrono::steady_clock::now(); });
  DriveQueue(const DriveQueue&) = delete;
  DriveQueue& operator=(const DriveQueue&) = delete;
  ~DriveQueue();

  // From the window's thread. Fails, running nothing, once the window is closing. `name` is for
  // the reason only.
  Status Queue(const char* name, Kind kind, Job job);

  // Nothing queued and nothing running.
  bool Idle() const;
  // Jobs waiting their turn (not the one running).
  int Waiting() const;
  // Whether a command or tick goes to the drive thread: when the setting is on, and also while
  // jobs of an earlier setting remain, so that an exchange on the window's thread never
  // overlaps the drive thread's.
  // Off, the drive thread's own beat stops first, so that it cannot start beside an exchange
  // made on the window's thread.
  bool UseDriveThread(int multithreadState);

  // From a job: `update` runs on the window's thread, or never once shutdown began.
  void Post(UiSink::Update update);
  // The message sink for jobs; called on the window's thread it shows the text directly.
  MessageSink& Messages() { return messages_; }

  // From a job on the drive thread, before each exchange: runs the stops waiting, so that a
  // stop reaches the drive at the next exchange. Does nothing inside a stop or elsewhere.
  void RunUrgent();

  // The drive thread runs `beat` every `period` on a steady-clock deadline of its own, between
  // jobs (a job in progress delays it; missed periods are not made up). Window's thread, once.
  void StartBeat(std::chrono::milliseconds period, Job beat);
  // Whether the beat runs (it starts running). Off, it waits without running.
  void SetBeatRunning(bool running);
  bool BeatStarted() const;

  // While a job waits for the operator to close its message.
  bool WaitingForOperator() const { return waitingForOperator_.load(); }

  // Blocks until every job queued so far has ended. For tools and tests; the window never waits.
  void WaitIdle();
  // The window is closing: queues nothing more, drops the jobs still waiting, ends a message
  // wait, asks the running job to stop after its exchange, runs `last` (when given) as the
  // drive thread's last job, and joins the thread. After it returns the drive thread touches
  // nothing, so the destroy steps may run. Window's thread only; a second call does nothing.
  void Shutdown(Job last = {});

 private:
  struct Entry {
    Kind kind;
    std::chrono::steady_clock::time_point queued;
    Job job;
  };

  class JobMessages : public MessageSink {
   public:
    explicit JobMessages(DriveQueue& queue) : queue_(queue) {}
    void ShowMessage(const std::string& text) override;

   private:
    DriveQueue& queue_;
  };

  void Run(std::stop_token stop);
  void RunJobs(std::stop_token stop);
  void RunOne(Entry& entry, std::stop_token stop);
  // Runs the beat when its deadline has come; with the lock held on entry and on return.
  void RunBeatIfDue(std::unique_lock<std::mutex>& lock, std::stop_token stop);
  void ShowMessageAndWait(const std::string& text);

  UiSink& ui_;
  MessageSink& windowMessages_;
  Clock clock_;
  const std::thread::id windowThread_;
  JobMessages messages_{*this};

  mutable std::mutex mutex_;
  std::condition_variable_any changed_;
  std::deque<Entry> waiting_;
  bool running_ = false;
  bool closing_ = false;
  // The drive thread's own beat.
  Job beat_;
  std::chrono::milliseconds beatPeriod_{0};
  bool beatRunning_ = false;
  std::chrono::steady_clock::time_point nextBeat_{};
  // The drive thread's last job, set by Shutdown.
  Job last_;
  // Set on the drive thread while it runs stops from inside another job.
  bool inUrgent_ = false;
  std::atomic<bool> waitingForOperator_{false};
  // Last, so that it starts after everything above exists and is joined before it goes.
  std::jthread thread_;
};

}  // namespace windrel
