// The worker threads of the operator window: each command and each drive tick hands its drive
// exchanges to a short-lived thread that takes DriveLock, so the window answers a touch while the
// serial line is busy for seconds.
//
// The window owns one DriveWorkers and starts workers from its user-interface thread. A body is
// the same drive function the inline mode calls, bound to the window's link and state; it runs
// under DriveLock with success logging suspended, and it checks its stop token between
// exchanges so that closing the window never waits for more than the exchange in progress.
// Drive-tick workers that waited 500 ms or more for the lock end without any exchange, so ticks
// do not pile up behind a long transfer; commands wait as long as needed and go out in the order
// they were started.
//
// A body reaches the window only through Post (what to show) and Messages (a modal message it
// waits for, still holding the lock). After Shutdown nothing is posted and nothing is shown.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "DriveLock.h"
#include "MessageSink.h"
#include "Status.h"
#include "UiSink.h"

namespace windrel {

class DriveWorkers {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  // One worker's drive exchanges. `stop` is requested when the window closes: end before the
  // next exchange.
  using Body = std::function<void(std::stop_token stop)>;
  // The Auto/Manual worker's body gets the mode as it was when the button was pressed.
  using ModeBody = std::function<void(int manualMode, std::stop_token stop)>;

  // A drive tick whose worker waited this long for DriveLock is dropped.
  static constexpr std::chrono::milliseconds TICK_GIVE_UP{500};

  // Construct on the user-interface thread. `ui` and `windowMessages` belong to the window and
  // outlive this object; `windowMessages` is only ever called on the user-interface thread.
  // `clock` measures how long a drive-tick worker waited.
  DriveWorkers(
      UiSink& ui, MessageSink& windowMessages,
      Clock clock = [] { return std::chrono::steady_clock::now(); });
  DriveWorkers(const DriveWorkers&) = delete;
  DriveWorkers& operator=(const DriveWorkers&) = delete;
  // Shuts down if the window did not.
  ~DriveWorkers();

  // The workers, started from the user-interface thread. Each fails (and runs nothing) only
  // when the window is closing or the system cannot start a thread; the reason says which.
  Status RunCoilThread(Body body);
  Status CycleStartThread(Body body);
  Status CycleStopThread(Body body);
  Status CycleResumeThread(Body body);
  // `manualMode` is taken here, before the worker waits for the lock, and is what it sends.
  Status ModeThread(int manualMode, ModeBody body);
  Status HomeThread(Body body);
  Status TraverseJogThread(Body body);
  Status SpindleJogThread(Body body);
  // Drive-tick workers: dropped when they waited TICK_GIVE_UP or more for the lock.
  Status PollThread(Body body);
  Status PulseThread(Body body);

  // Whether a command or tick must run on a worker: when the setting is on, and also while
  // workers of an earlier setting still run or wait, so that an inline exchange never overlaps
  // theirs. User-interface thread only (only it starts workers, so the answer cannot go stale).
  bool UseWorker(int multithreadState) const;
  // No worker running or waiting.
  bool Idle() const;
  // Workers waiting for DriveLock right now.
  int WaitingForLock() const { return lock_.Waiting(); }

  // From a worker: the window runs `update` on its thread. Dropped once Shutdown began; one that
  // races with Shutdown may still be queued, and then runs on the user-interface thread while
  // the window exists, or not at all (a queued call to a destroyed window is discarded).
  void Post(UiSink::Update update);
  // The message sink for drive functions on a worker: shows the text in the window's modal
  // message on the user-interface thread and returns when the operator closed it, or at once
  // when the window is closing. Called on the user-interface thread it shows the text directly.
  MessageSink& Messages() { return messages_; }

  // Blocks until every worker started so far has ended. For tools and tests that need all
  // queued exchanges out; the window never calls it.
  void WaitIdle();
  // The window is closing: starts no more workers, lets those waiting for the lock give up,
  // cancels message waits, asks the running body to stop after its exchange, and joins every
  // thread. After it returns no worker touches the window, the link or the recipe, so the
  // destroy steps may run. User-interface thread only; a second call does nothing.
  void Shutdown();

 private:
  enum class Kind { Command, Tick };

  class WorkerMessages : public MessageSink {
   public:
    explicit WorkerMessages(DriveWorkers& workers) : workers_(workers) {}
    void ShowMessage(const std::string& text) override;

   private:
    DriveWorkers& workers_;
  };

  Status Start(const char* name, Kind kind, Body body);
  void Run(Kind kind, DriveLock::Ticket ticket, std::chrono::steady_clock::time_point started,
           const Body& body);
  void Finished(std::uint64_t id);
  // Joins the threads that have ended; the caller holds mutex_.
  void ReapLocked();
  void ShowMessageAndWait(const std::string& text);

  UiSink& ui_;
  MessageSink& windowMessages_;
  Clock clock_;
  const std::thread::id uiThread_;
  DriveLock lock_;
  WorkerMessages messages_{*this};
  std::stop_source stop_;

  mutable std::mutex mutex_;
  std::condition_variable allEnded_;
  bool closing_ = false;
  int active_ = 0;
  std::uint64_t nextId_ = 0;
  std::map<std::uint64_t, std::thread> threads_;
  std::vector<std::uint64_t> ended_;
};

}  // namespace windrel
