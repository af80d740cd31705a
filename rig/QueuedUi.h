// The window's queue of posted updates, for a rig whose own thread plays the user-interface
// thread: whatever a drive job posts waits here until that thread runs it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

#include "UiSink.h"

namespace windrel::rig {

class QueuedUi : public UiSink {
 public:
  void Post(Update update) override;
  // Runs what is queued now, in order, on the calling thread. Returns how many ran.
  int RunPending();
  // Waits until something is queued; false when nothing came within `limit`.
  bool WaitForPost(std::chrono::milliseconds limit = std::chrono::seconds(20));
  int Queued() const;

 private:
  mutable std::mutex mutex_;
  std::condition_variable posted_;
  std::deque<Update> queue_;
};

}  // namespace windrel::rig
