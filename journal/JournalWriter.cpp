#include "JournalWriter.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <variant>

#include "JournalStore.h"

namespace windrel::journal {

namespace {

using Steady = std::chrono::steady_clock;

// The most entries one pass of the writer takes from the queue; the rest wait there, where the
// cap can shed their samples.
constexpr std::size_t MOST_PER_BATCH = 5000;

std::string Seconds(std::chrono::milliseconds interval) {
  const auto count = interval.count();
  if (count % 1000 == 0) return std::to_string(count / 1000) + " s";
  return std::to_string(count) + " ms";
}

}  // namespace

JournalWriter::JournalWriter(WriterOptions options)
    : options_(std::move(options)), queue_(options_.queueCap), thread_([this] { Run(); }) {}

JournalWriter::~JournalWriter() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void JournalWriter::Post(Entry entry) {
  {
    std::lock_guard lock(mutex_);
    ++posted_;
    // Shed samples count as done: a flush waits for no sample that will never be written.
    written_ += queue_.Push(std::move(entry));
  }
  changed_.notify_all();
}

QueueUse JournalWriter::Queue() {
  std::lock_guard lock(mutex_);
  return queue_.Use();
}

void JournalWriter::Flush() {
  std::unique_lock lock(mutex_);
  const std::uint64_t target = posted_;
  const std::uint64_t failuresBefore = failures_;
  flushWanted_ = true;
  changed_.notify_all();
  changed_.wait(lock, [&] { return written_ >= target || failures_ > failuresBefore || ended_; });
}

void JournalWriter::Tell(const std::string& text) const {
  if (options_.tell) options_.tell(text);
}

// One batch of pruning; returns when the next is due.
std::chrono::steady_clock::time_point JournalWriter::PruneSome(JournalStore& store) const {
  bool more = false;
  const Time now = options_.now();
  const Status pruned = store.Prune(now - std::chrono::days(options_.keepDays),
                                    now - std::chrono::days(options_.keepSampleDays), more);
  // A failed pass is not the operator's trouble: the next one, a minute on, tries again.
  if (!pruned) return Steady::now() + std::chrono::minutes(1);
  return more ? Steady::now() : Steady::now() + options_.pruneEvery;
}

void JournalWriter::Run() {
  JournalStore store(options_);
  const Time startedAt = options_.now();
  // Taken from the queue and being written; what is not written goes back.
  WriterBatch pending;
  std::optional<std::string> trouble;  // what keeps the journal from being written
  Time troubleSince{};
  Steady::time_point retryAt{};
  Steady::time_point pruneAt = Steady::now();
  Steady::time_point lastWriteAt{};
  bool batchCut = false;  // the last batch left entries waiting that were due with it

  // When the writer has work, or std::nullopt when it has some now. Called under the lock.
  const auto nextWork = [&](Steady::time_point now) -> std::optional<Steady::time_point> {
    if (stopping_ || flushWanted_) return std::nullopt;
    if (trouble) return now >= retryAt ? std::nullopt : std::optional(retryAt);
    if (batchCut || queue_.WaitingNotSamples() > 0 || now >= pruneAt) return std::nullopt;
    if (queue_.Waiting() == 0) return pruneAt;
    const Steady::time_point samplesDue = lastWriteAt + options_.sampleCommitEvery;
    return now >= samplesDue ? std::nullopt : std::optional(std::min(pruneAt, samplesDue));
  };

  for (;;) {
    bool stopping = false;
    {
      std::unique_lock lock(mutex_);
      // Each post wakes the writer; a sample finds the next commit not due and waits again.
      while (const auto wakeAt = nextWork(Steady::now())) changed_.wait_until(lock, *wakeAt);
      queue_.Take(MOST_PER_BATCH, pending);
      batchCut = queue_.Waiting() > 0;
      flushWanted_ = false;
      stopping = stopping_;
    }

    const bool wasOpen = store.IsOpen();
    Status status = store.Open(startedAt);
    // Opening journals the station's start, and may have started a new file.
    const bool opened = status && !wasOpen;
    // A batch of pruning goes before the entries, so that whoever flushes after the writer
    // opened finds the first batch done.
    if (status && !stopping && Steady::now() >= pruneAt) pruneAt = PruneSome(store);
    // Put in order outside the lock.
    const std::deque<Entry>& entries = pending.Entries();
    std::size_t written = 0;
    if (status) status = store.Write(entries, written);
    lastWriteAt = Steady::now();
    const bool recordsWritten =
        opened ||
        std::any_of(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(written),
                    [](const Entry& entry) {
                      return !std::holds_alternative<Sample>(entry) &&
                             !std::holds_alternative<Forwarded>(entry);
                    });
    SheddingReport shedding;
    {
      std::lock_guard lock(mutex_);
      written_ += queue_.Return(pending, written);
      if (status) shedding = queue_.TakeShedding();
    }
    pending.Clear();
    // Before a flush returns, so that whoever flushed knows the reader was woken.
    if (recordsWritten && options_.written) options_.written();
    if (status && (trouble || shedding.count > 0)) {
      // The gap goes on record too, dated when it began, before a flush can return.
      std::deque<Entry> notes;
      if (trouble) {
        notes.push_back(
            Event{troubleSince, EventKind::Station,
                  "The production journal could not be written for a while: " + *trouble});
      }
      if (shedding.count > 0) {
        notes.push_back(Event{shedding.firstTaken, EventKind::Station,
                              std::to_string(shedding.count) +
                                  " samples not kept while the journal could not be written"});
      }
      std::size_t noted = 0;
      (void)store.Write(notes, noted);
    }
    {
      std::lock_guard lock(mutex_);
      if (!status) ++failures_;
    }
    changed_.notify_all();

    if (!status) {
      batchCut = false;
      if (!trouble) {
        trouble = status.Reason();
        troubleSince = options_.now();
        Tell("The production journal " + options_.path + " cannot be written: " + *trouble +
             ". Winding goes on; the journal tries again every " + Seconds(options_.retryEvery) +
             ".");
      }
      retryAt = Steady::now() + options_.retryEvery;
      if (stopping) break;
      continue;
    }
    if (trouble) {
      Tell(shedding.count > 0
               ? "The production journal is written again; " + std::to_string(shedding.count) +
                     " samples of the trends were not kept meanwhile, everything else was."
               : "The production journal is written again; nothing waiting was lost.");
      trouble.reset();
    }

    if (stopping) {
      std::lock_guard lock(mutex_);
      if (queue_.Waiting() == 0) break;
      continue;
    }
  }

  std::size_t lost = 0;
  std::uint64_t shed = 0;
  {
    std::lock_guard lock(mutex_);
    lost = queue_.Waiting();
    shed = queue_.Shed();
    written_ += lost;
    ended_ = true;
  }
  changed_.notify_all();
  // Told outside the lock: whoever is told may post what it shows.
  if (lost + shed > 0) {
    Tell("The production journal could not be written before the station closed; " +
         std::to_string(lost + shed) + " entries were not kept.");
  }
}

}  // namespace windrel::journal
