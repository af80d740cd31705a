/*
 * Runs one background thread that writes the latest handed-over counters to a store of its own.
 * Save, Flush, the destructor and Run share a mutex, a condition variable and the waiting, writing
 * and stopping flags.
 */
#include "HistorySaver.h"

#include <utility>

#include "RegistryStore.h"

namespace windrel {

HistorySaver::HistorySaver(std::string storePath, Failed failed)
    : storePath_(std::move(storePath)), failed_(std::move(failed)), thread_([this] { Run(); }) {}

HistorySaver::~HistorySaver() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void HistorySaver::Save(const History& counters) {
  {
    std::lock_guard lock(mutex_);
    waiting_ = counters;
  }
  changed_.notify_all();
}

void HistorySaver::Flush() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return !waiting_ && !writing_; });
}

void HistorySaver::Run() {
  RegistryStore store(storePath_);
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [&] { return waiting_ || stopping_; });
    // What is waiting is written even when stopping: a counted coil is never dropped.
    if (!waiting_) return;
    const History counters = *waiting_;
    // The slot is cleared and the lock released before the slow write, so a Save during the write
    // queues the next copy without waiting for the disk.
    waiting_.reset();
    writing_ = true;
    lock.unlock();
    const Status saved = SaveHistory(counters, store);
    if (!saved && failed_) failed_(saved.Reason());
    lock.lock();
    writing_ = false;
    changed_.notify_all();
  }
}

}  // namespace windrel
