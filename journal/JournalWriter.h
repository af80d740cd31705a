// The journal's writer: the one thread that writes journal.db. Entries posted from any thread
// wait in its queue and are written in the order posted, events in batches, a coil's start and
// end each committed at once and synchronously, so that a kill at any moment leaves a journal
// that opens with every earlier record whole. Samples come twice a second for as long as the
// station runs, so they alone never wake the writer: they wait until a second has passed since
// its last commit, or go along with the next entry that is written.
//
// On opening, a coil left running by a station that died is marked interrupted and the
// recovery is journaled; a file that cannot be opened or read is moved aside (never deleted)
// and a new one started. A full disk is told and retried while entries wait, within the queue's
// cap (see WriterQueue: samples are shed first, and that is journaled once the journal can be
// written again). An entry the journal refuses (a constraint fails) is journaled as an event of
// its own in its place, so that it never holds back the entries behind it. Old coils and
// events are pruned in the background after `keepDays`, samples after `keepSampleDays`. Each of
// these troubles is told once through `tell`, on the writer's thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "JournalSink.h"
#include "WriterQueue.h"

struct sqlite3;

namespace windrel::journal {

class JournalStore;

// The texts of the Station events that bracket a session. The window posts the close; the
// writer journals the start itself. A close marks the running coil interrupted, and a start
// without a close after it tells the next start that the station died.
inline constexpr const char* STATION_STARTED_TEXT = "Station started";
inline constexpr const char* STATION_CLOSED_TEXT = "Station closed";

struct WriterOptions {
  std::string path;
  int keepDays = 730;
  // The setting TrendDays once the settings table has it; until then every station keeps a
  // month of samples, which is what the Trends view looks back over.
  int keepSampleDays = 30;
  // Told on the writer's thread, one line for the operator.
  std::function<void(const std::string& text)> tell;
  std::function<Time()> now = [] { return Clock::now(); };
  // How long a journal that cannot be written waits before it tries again.
  std::chrono::milliseconds retryEvery{5000};
  // Samples alone are committed at most this often (each commit costs a write of the log).
  std::chrono::milliseconds sampleCommitEvery{1000};
  // How often old coils and events are looked for (and once right after opening).
  std::chrono::milliseconds pruneEvery{std::chrono::hours(1)};
  // Called on the writer's thread after each commit that wrote a coil's or an event's change,
  // so that the plant link reads it at once rather than when it next looks. Not after samples
  // alone, nor after the plant link's own marks, which no reader waits for.
  std::function<void()> written;
  // For tests: called on the writer's thread with its connection before each write, e.g. to
  // cap the file's size as a full disk would.
  std::function<void(sqlite3* db)> beforeWrite;
  // How much may wait for the journal (see the README).
  QueueCap queueCap;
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
  // Returns when everything posted before it is written, or when an attempt to write it failed
  // (a journal in trouble tries again at once for a Flush, not after its pause).
  void Flush();

  // What waits for the journal, by the queue's own accounting.
  QueueUse Queue();

 private:
  void Run();
  std::chrono::steady_clock::time_point PruneSome(JournalStore& store) const;
  void Tell(const std::string& text) const;

  const WriterOptions options_;
  std::mutex mutex_;
  std::condition_variable changed_;
  WriterQueue queue_;
  std::uint64_t posted_ = 0;
  std::uint64_t written_ = 0;   // posted entries written, or dropped as meaningless or shed
  std::uint64_t failures_ = 0;  // attempts that failed
  bool flushWanted_ = false;
  bool stopping_ = false;
  bool ended_ = false;  // the thread has given up at the end
  std::thread thread_;  // last: it starts when everything above is ready
};

// journal.db beside the settings store; $WINDREL_JOURNAL overrides it.
std::string DefaultJournalPath();

}  // namespace windrel::journal
