/*
 * Hands closures from other threads to the one thread that calls RunPending. Post adds to the
 * queue under the mutex and wakes waiters, and RunPending swaps the whole queue out and runs it
 * without holding the lock, so anything posted meanwhile waits for the next call.
 */
#include "QueuedUi.h"

namespace windrel::rig {

void QueuedUi::Post(Update update) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(update));
  }
  posted_.notify_all();
}

int QueuedUi::RunPending() {
  std::deque<Update> pending;
  {
    std::lock_guard lock(mutex_);
    pending.swap(queue_);
  }
  for (auto& update : pending) update();
  return static_cast<int>(pending.size());
}

bool QueuedUi::WaitForPost(std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  return posted_.wait_for(lock, limit, [&] { return !queue_.empty(); });
}

int QueuedUi::Queued() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(queue_.size());
}

}  // namespace windrel::rig
