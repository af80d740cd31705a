#include "WriterQueue.h"

#include <algorithm>
#include <utility>
#include <variant>

namespace windrel::journal {

namespace {

// What a text or a copy holds beyond the entry itself.
template <typename Container>
std::size_t Held(const Container& container) {
  return container.capacity() * sizeof(typename Container::value_type);
}

std::size_t HeldBy(const CoilStarted& coil) {
  return Held(coil.recipe) + Held(coil.krm) + Held(coil.tensions);
}
std::size_t HeldBy(const Event& event) {
  return Held(event.text);
}
std::size_t HeldBy(const Forwarded& forwarded) {
  return Held(forwarded.stream);
}
template <typename Plain>
std::size_t HeldBy(const Plain&) {
  return 0;
}

// An entry with the order and size the queue keeps beside it.
constexpr std::size_t PLACE = sizeof(queue_detail::Queued);
// A sample holds nothing beyond itself, so every sample costs the same.
constexpr std::size_t SAMPLE_BYTES = PLACE;

}  // namespace

std::size_t QueuedBytes(const Entry& entry) {
  return PLACE + std::visit([](const auto& each) { return HeldBy(each); }, entry);
}

const std::deque<Entry>& WriterBatch::Entries() {
  if (ordered_) return entries_;
  ordered_ = true;
  bytesBefore_.assign(1, 0);
  samplesBefore_.assign(1, 0);
  while (!samples_.empty() || !others_.empty()) {
    const bool sampleFirst =
        !samples_.empty() && (others_.empty() || samples_.front().order < others_.front().order);
    std::deque<queue_detail::Queued>& from = sampleFirst ? samples_ : others_;
    queue_detail::Queued& queued = from.front();
    placed_.push_back({queued.order, queued.bytes, sampleFirst});
    bytesBefore_.push_back(bytesBefore_.back() + queued.bytes);
    samplesBefore_.push_back(samplesBefore_.back() + (sampleFirst ? 1 : 0));
    entries_.push_back(std::move(queued.entry));
    from.pop_front();
  }
  return entries_;
}

void WriterBatch::Clear() {
  samples_.clear();
  others_.clear();
  entries_.clear();
  placed_.clear();
  bytesBefore_.clear();
  samplesBefore_.clear();
  ordered_ = false;
}

std::size_t WriterQueue::Push(Entry entry) {
  const std::size_t bytes = QueuedBytes(entry);
  std::deque<Queued>& to = std::holds_alternative<Sample>(entry) ? samples_ : others_;
  to.push_back({nextOrder_++, bytes, std::move(entry)});
  ++use_.entries;
  use_.bytes += bytes;
  std::size_t shed = 0;
  while (OverCap() && ShedOldestSample()) ++shed;
  use_.peakEntries = std::max(use_.peakEntries, use_.entries);
  use_.peakBytes = std::max(use_.peakBytes, use_.bytes);
  return shed;
}

void WriterQueue::Take(std::size_t most, WriterBatch& batch) {
  batch.Clear();
  if (Waiting() <= most) {
    // All of it: the two lists change hands, however long they are.
    batch.samples_.swap(samples_);
    batch.others_.swap(others_);
  } else {
    while (batch.samples_.size() + batch.others_.size() < most) {
      const bool sampleFirst =
          !samples_.empty() && (others_.empty() || samples_.front().order < others_.front().order);
      std::deque<Queued>& from = sampleFirst ? samples_ : others_;
      (sampleFirst ? batch.samples_ : batch.others_).push_back(std::move(from.front()));
      from.pop_front();
    }
  }
  takenSamples_ = batch.samples_.size();
  takenSamplesShed_ = 0;
  if (takenSamples_ > 0) takenOldestSample_ = std::get<Sample>(batch.samples_.front().entry).time;
}

std::size_t WriterQueue::Return(WriterBatch& batch, std::size_t written) {
  const std::deque<Entry>& entries = batch.Entries();
  // Samples shed while the batch was out but written all the same were not lost after all;
  // their place was given up when they were shed.
  const std::size_t shedWritten = std::min(takenSamplesShed_, batch.samplesBefore_[written]);
  Forget(written - shedWritten, batch.bytesBefore_[written] - shedWritten * SAMPLE_BYTES);
  shed_.count -= shedWritten;
  for (std::size_t i = entries.size(); i-- > written;) {
    const WriterBatch::Placed& placed = batch.placed_[i];
    if (placed.sample && batch.samplesBefore_[i] < takenSamplesShed_) continue;  // shed
    (placed.sample ? samples_ : others_)
        .push_front({placed.order, placed.bytes, std::move(batch.entries_[i])});
  }
  takenSamples_ = 0;
  takenSamplesShed_ = 0;
  return written - shedWritten;
}

SheddingReport WriterQueue::TakeShedding() {
  return std::exchange(shed_, SheddingReport{});
}

void WriterQueue::Forget(std::size_t entries, std::size_t bytes) {
  use_.entries -= entries;
  use_.bytes -= bytes;
}

void WriterQueue::NoteShed(std::uint64_t count, Time firstTime) {
  if (shed_.count == 0) shed_.firstTaken = firstTime;
  shed_.count += count;
}

bool WriterQueue::ShedOldestSample() {
  if (takenSamplesShed_ < takenSamples_) {
    // The oldest are in the batch being written: they go when it comes back unwritten. While
    // none was shed before, this is the batch's first sample.
    ++takenSamplesShed_;
    Forget(1, SAMPLE_BYTES);
    NoteShed(1, takenOldestSample_);
    return true;
  }
  if (samples_.empty()) return false;
  Forget(1, samples_.front().bytes);
  NoteShed(1, std::get<Sample>(samples_.front().entry).time);
  samples_.pop_front();
  return true;
}

}  // namespace windrel::journal
