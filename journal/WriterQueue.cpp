#include "WriterQueue.h"

#include <algorithm>
#include <utility>
#include <variant>
#include <vector>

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

}  // namespace

std::size_t QueuedBytes(const Entry& entry) {
  // The order and size the queue keeps beside each entry.
  constexpr std::size_t PLACE = sizeof(Entry) + sizeof(std::uint64_t) + sizeof(std::size_t);
  return PLACE + std::visit([](const auto& each) { return HeldBy(each); }, entry);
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

void WriterQueue::Take(std::size_t most, std::deque<Entry>& batch) {
  while (batch.size() < most) {
    const bool sampleFirst =
        !samples_.empty() && (others_.empty() || samples_.front().order < others_.front().order);
    if (!sampleFirst && others_.empty()) break;
    std::deque<Queued>& from = sampleFirst ? samples_ : others_;
    Queued& queued = from.front();
    taken_.push_back({queued.order, queued.bytes, sampleFirst});
    if (sampleFirst) takenSamples_.push_back({queued.bytes, std::get<Sample>(queued.entry).time});
    batch.push_back(std::move(queued.entry));
    from.pop_front();
  }
}

std::size_t WriterQueue::Return(std::deque<Entry>& batch, std::size_t written) {
  std::size_t settled = 0;
  std::size_t samplesSeen = 0;
  // Whether each entry of the batch was a sample shed while the batch was out.
  std::vector<bool> shedWhileOut(batch.size(), false);
  for (std::size_t i = 0; i < batch.size(); ++i) {
    if (!taken_[i].sample) continue;
    shedWhileOut[i] = samplesSeen++ < takenSamplesShed_;
  }
  for (std::size_t i = 0; i < written; ++i) {
    if (!shedWhileOut[i]) {
      Forget(taken_[i].bytes);
      ++settled;
    } else {
      // Written after all: not a sample lost. Its place was given up when it was shed.
      --shed_.count;
    }
  }
  for (std::size_t i = batch.size(); i-- > written;) {
    if (shedWhileOut[i]) continue;
    std::deque<Queued>& to = taken_[i].sample ? samples_ : others_;
    to.push_front({taken_[i].order, taken_[i].bytes, std::move(batch[i])});
  }
  batch.clear();
  taken_.clear();
  takenSamples_.clear();
  takenSamplesShed_ = 0;
  return settled;
}

SheddingReport WriterQueue::TakeShedding() {
  return std::exchange(shed_, SheddingReport{});
}

void WriterQueue::Forget(std::size_t bytes) {
  --use_.entries;
  use_.bytes -= bytes;
}

void WriterQueue::NoteShed(Time sampleTime) {
  if (shed_.count == 0) shed_.firstTaken = sampleTime;
  ++shed_.count;
}

bool WriterQueue::ShedOldestSample() {
  if (takenSamplesShed_ < takenSamples_.size()) {
    // The oldest are in the batch being written: they go when it comes back unwritten.
    const TakenSample& oldest = takenSamples_[takenSamplesShed_++];
    Forget(oldest.bytes);
    NoteShed(oldest.time);
    return true;
  }
  if (samples_.empty()) return false;
  const Queued& oldest = samples_.front();
  Forget(oldest.bytes);
  NoteShed(std::get<Sample>(oldest.entry).time);
  samples_.pop_front();
  return true;
}

}  // namespace windrel::journal
