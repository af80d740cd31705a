// The entries posted to the journal's writer and not written yet, held within a cap of entries
// and bytes. While the journal cannot be written they pile up; at the cap, samples go first,
// the oldest first, because a trend with a gap is the least of what the station could lose.
// Coil records, their marks and tallies, events and the plant link's marks are never shed: past
// the cap only they are still taken.
//
// Not thread-safe: the writer keeps it under its lock. The writer takes a batch to write outside
// the lock and gives back what it could not write, so a post never waits for the disk; taking
// and giving back a batch that was written cost the lock the same whatever its size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "JournalEntry.h"

namespace windrel::journal {

struct QueueCap {
  // Seven hours of samples alone, at two a second.
  std::size_t entries = 50'000;
  // Room for a dozen copies of the largest recipe beside the samples.
  std::size_t bytes = std::size_t{16} << 20;
};

// What the queue holds by its own accounting: every entry posted and not yet written or shed,
// the batch being written included.
struct QueueUse {
  std::size_t entries = 0;
  std::size_t bytes = 0;
  std::size_t peakEntries = 0;
  std::size_t peakBytes = 0;
};

// Samples shed since the last time they were told, and when the first of them was taken.
struct SheddingReport {
  std::uint64_t count = 0;
  Time firstTaken{};
};

// What an entry costs the queue: its place in it and what its texts and copies hold.
std::size_t QueuedBytes(const Entry& entry);

namespace queue_detail {
struct Queued {
  std::uint64_t order;
  std::size_t bytes;
  Entry entry;
};
}  // namespace queue_detail

// Entries taken from the queue for writing. Used by the writer's thread alone between Take and
// Return, outside the queue's lock.
class WriterBatch {
 public:
  // The entries in the order posted; put in that order on the first call.
  const std::deque<Entry>& Entries();
  // Lets go of what was written (and of its texts and copies), which Return leaves here so
  // that the writer does it outside the lock.
  void Clear();

 private:
  friend class WriterQueue;
  struct Placed {
    std::uint64_t order;
    std::size_t bytes;
    bool sample;
  };
  std::deque<queue_detail::Queued> samples_;
  std::deque<queue_detail::Queued> others_;
  std::deque<Entry> entries_;
  std::vector<Placed> placed_;  // beside entries_
  // For the entries before each place and the end: their bytes and how many were samples.
  std::vector<std::size_t> bytesBefore_;
  std::vector<std::size_t> samplesBefore_;
  bool ordered_ = false;
};

class WriterQueue {
 public:
  explicit WriterQueue(QueueCap cap) : cap_(cap) {}

  // Adds `entry` after the others, then sheds samples while the cap is passed. Returns how many
  // posted entries left the queue for good (shed).
  std::size_t Push(Entry entry);

  // Moves up to `most` of the oldest entries to `batch` (which is empty). They stay counted
  // until Return.
  void Take(std::size_t most, WriterBatch& batch);
  // The batch taken, of which the first `written` (of its Entries) are on disk. The rest go
  // back to the front, in order, except samples shed while the batch was out. Returns how many
  // posted entries left the queue for good here (the written ones not counted as shed before).
  // Leaves `batch` empty.
  std::size_t Return(WriterBatch& batch, std::size_t written);

  // Entries waiting, not counting a batch taken.
  std::size_t Waiting() const { return samples_.size() + others_.size(); }
  // Waiting entries that are not samples (which may wait for the next commit).
  std::size_t WaitingNotSamples() const { return others_.size(); }
  const QueueUse& Use() const { return use_; }

  // The samples shed since the last call, and forgets them.
  SheddingReport TakeShedding();
  // The same without forgetting.
  std::uint64_t Shed() const { return shed_.count; }

 private:
  using Queued = queue_detail::Queued;

  bool OverCap() const { return use_.entries > cap_.entries || use_.bytes > cap_.bytes; }
  void Forget(std::size_t entries, std::size_t bytes);
  void NoteShed(std::uint64_t count, Time firstTime);
  // Sheds the oldest sample still held; false when there is none.
  bool ShedOldestSample();

  const QueueCap cap_;
  std::uint64_t nextOrder_ = 0;
  // Samples and the rest apart, each in the order posted, so that the oldest sample is always at
  // a front; a batch is the two merged by their order.
  std::deque<Queued> samples_;
  std::deque<Queued> others_;
  // The batch out for writing: its samples are the oldest held, and the first of them were
  // shed while it was out.
  std::size_t takenSamples_ = 0;
  std::size_t takenSamplesShed_ = 0;
  Time takenOldestSample_{};  // the first of them
  QueueUse use_;
  SheddingReport shed_;
};

}  // namespace windrel::journal
