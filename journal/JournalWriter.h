// The journal's writer: the one thread that writes journal.db. Entries posted from any thread
// wait in its queue and are written in the order posted, events in batches, a coil's start and
// end each committed at once and synchronously, so that a kill at any moment leaves a journal
// that opens with every earlier record whole.
//
// On opening, a coil left running by a station that died is marked interrupted and the
// recovery is journaled; a file that cannot be opened or read is moved aside (never deleted)
// and a new one started. A full disk is told and retried while entries wait. Old coils and
// events are pruned in the background after `keepDays`. Each of these troubles is told once
// through `tell`, on the writer's thread.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "JournalSink.h"

namespace windrel::journal {

struct WriterOptions {
  std::string path;
  int keepDays = 730;
  // Told on the writer's thread, one line for the operator.
  std::function<void(const std::string& text)> tell;
  std::function<Time()> now = [] { return Clock::now(); };
};

class JournalWriter final : public JournalSink {
 public:
  // Opens the file on its own thread; posting may start at once.
  explicit JournalWriter(WriterOptions options);
  JournalWriter(const JournalWriter&) = delete;
  JournalWriter& operator=(const JournalWriter&) = delete;
  // Writes everything posted, then ends its thread.
  ~JournalWriter() override;

  void Post(Entry entry) override;
  // Returns when everything posted before it is written (or could not be written).
  void Flush();

 private:
  void Run();

  const WriterOptions options_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Entry> waiting_;
  std::uint64_t posted_ = 0;
  std::uint64_t written_ = 0;
  bool stopping_ = false;
  std::thread thread_;  // last: it starts when everything above is ready
};

// journal.db beside the settings store; $WINDREL_JOURNAL overrides it.
std::string DefaultJournalPath();

}  // namespace windrel::journal
