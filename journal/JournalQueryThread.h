// Queries of the journal on a thread of their own, so that the thread that asks (the window's)
// never waits for the journal: counting a year of events, or SQLite's wait while the writer
// holds the file, takes longer than a frame. The thread has a reader of its own, opened at the
// first query. Queries run one at a time in the order asked; a query asked under a slot
// replaces the one still waiting under that slot, as a list wants only its newest page.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include "JournalReader.h"
#include "Status.h"

namespace windrel::journal {

class JournalQueryThread {
 public:
  // Runs on the query thread. `opened` says why the journal could not be opened (the reader's
  // reads then fail too); the open is tried again at the next query.
  using Query = std::function<void(const JournalReader& reader, const Status& opened)>;

  explicit JournalQueryThread(std::string journalPath);
  ~JournalQueryThread();  // waits for the query under way, drops those waiting
  JournalQueryThread(const JournalQueryThread&) = delete;
  JournalQueryThread& operator=(const JournalQueryThread&) = delete;

  void Ask(int slot, Query query);

 private:
  void Run();

  const std::string path_;
  JournalReader reader_;  // the query thread's alone
  bool opened_ = false;

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::pair<int, Query>> waiting_;
  bool stopping_ = false;
  std::thread thread_;  // last: it starts when everything above is ready
};

}  // namespace windrel::journal
