/*
 * Ask queues a query under its slot and drops any query still waiting under that slot. Run takes
 * queries from the front one at a time and runs each with the mutex released, so Ask never blocks
 * behind a query. The destructor sets stopping_, clears the waiting queries and joins the thread.
 */
#include "JournalQueryThread.h"

#include <algorithm>

namespace windrel::journal {

JournalQueryThread::JournalQueryThread(std::string journalPath)
    : path_(std::move(journalPath)), thread_([this] { Run(); }) {}

JournalQueryThread::~JournalQueryThread() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    waiting_.clear();
  }
  changed_.notify_all();
  thread_.join();
}

void JournalQueryThread::Ask(int slot, Query query) {
  {
    std::lock_guard lock(mutex_);
    std::erase_if(waiting_, [slot](const auto& each) { return each.first == slot; });
    waiting_.emplace_back(slot, std::move(query));
  }
  changed_.notify_all();
}

void JournalQueryThread::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
    if (stopping_) return;
    const Query query = std::move(waiting_.front().second);
    waiting_.pop_front();
    lock.unlock();
    Status opened = Status::Ok();
    // Until an open succeeds, each query tries it again; after that the reader stays open.
    if (!opened_) {
      opened = reader_.Open(path_);
      opened_ = opened.IsOk();
    }
    query(reader_, opened);
    lock.lock();
  }
}

}  // namespace windrel::journal
