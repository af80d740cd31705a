// The drive thread: one long-lived thread owns the drive line and runs the window's drive jobs
// from one queue, in the order they were queued, so the window answers a touch while the line
// is busy for seconds.
//
// A drive tick queues at most one poll and one pulse job: a tick whose job of the same kind is
// still waiting takes that job's place instead of lining up behind it, so a line that hangs or
// a message nobody closes never piles work up. A tick job that waited TICK_GIVE_UP or more ends
// without an exchange. Commands are never dropped.
//
// A job reaches the window only through Post (what to show, run later on the window's thread)
// and Messages (a modal message: the drive thread makes no further exchange until the operator
// closed it, or the queue shuts down).
#pragma once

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
  bool UseDriveThread(int multithreadState) const { return multithreadState != 0 || !Idle(); }

  // From a job: `update` runs on the window's thread, or never once shutdown began.
  void Post(UiSink::Update update);
  // The message sink for jobs; called on the window's thread it shows the text directly.
  MessageSink& Messages() { return messages_; }

  // Blocks until every job queued so far has ended. For tools and tests; the window never waits.
  void WaitIdle();
  // The window is closing: queues nothing more, drops the jobs still waiting, ends a message
  // wait, asks the running job to stop after its exchange and joins the thread. After it
  // returns the drive thread touches nothing, so the destroy steps may run. Window's thread
  // only; a second call does nothing.
  void Shutdown();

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
  void RunOne(Entry& entry, std::stop_token stop);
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
  // Last, so that it starts after everything above exists and is joined before it goes.
  std::jthread thread_;
};

}  // namespace windrel
