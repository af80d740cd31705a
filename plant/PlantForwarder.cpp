#include "PlantForwarder.h"

#include <sys/stat.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "JournalReader.h"
#include "RecordPayloads.h"

namespace windrel::plant {

namespace {

using Steady = std::chrono::steady_clock;

// Marks go to the journal at most this often: each is a commit of the writer.
constexpr std::chrono::milliseconds MARK_EVERY{200};
// A publish the session refused (its queue full) is tried again this soon.
constexpr std::chrono::milliseconds REFUSED_RETRY{100};
// Records read from the journal in one query.
constexpr std::size_t PAGE = 100;

}  // namespace

PlantForwarder::PlantForwarder(ForwarderOptions options, Publish publish,
                               journal::JournalSink& marks)
    : options_(std::move(options)), publish_(std::move(publish)), marks_(marks) {
  coils_.name = journal::COIL_STREAM;
  coils_.topic = options_.coilTopic;
  events_.name = journal::EVENT_STREAM;
  events_.topic = options_.eventTopic;
}

PlantForwarder::~PlantForwarder() {
  Stop();
}

void PlantForwarder::Start() {
  std::lock_guard lock(mutex_);
  if (started_) return;
  started_ = true;
  thread_ = std::thread([this] { Run(); });
}

void PlantForwarder::Stop() {
  {
    std::lock_guard lock(mutex_);
    if (!thread_.joinable()) return;
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void PlantForwarder::Wake() {
  {
    std::lock_guard lock(mutex_);
    woken_ = true;
  }
  changed_.notify_all();
}

bool PlantForwarder::Acknowledged(int mid) {
  bool wake = false;
  {
    std::lock_guard lock(mutex_);
    const auto found = sent_.find(mid);
    if (found == sent_.end()) return false;
    const Sent sent = found->second;
    sent_.erase(found);
    if (sent.record == nullptr) return true;  // a message of a journal since replaced
    const bool windowFull = RoomLocked() == 0;
    sent.record->acknowledged = true;
    if (sent.stream->probing) {
      // The broker takes the stream's messages again: the whole window may go.
      sent.stream->probing = false;
      woken_ = true;
      wake = true;
    }
    const Position before = sent.stream->acked;
    AdvanceLocked(*sent.stream);
    if (!(sent.stream->acked == before) && !marksMoved_) {
      marksMoved_ = true;
      wake = true;
    }
    if (holdForResend_ && coils_.inFlight.empty() && events_.inFlight.empty()) {
      holdForResend_ = false;
      woken_ = true;
      wake = true;
    }
    if (windowFull && RoomLocked() > 0) {
      woken_ = true;
      wake = true;
    }
  }
  if (wake) changed_.notify_all();
  return true;
}

bool PlantForwarder::Refused(int mid) {
  std::lock_guard lock(mutex_);
  const auto found = sent_.find(mid);
  if (found == sent_.end()) return false;
  Stream* stream = found->second.stream;
  sent_.erase(found);
  if (stream == nullptr) return true;
  RewindLocked(*stream);
  stream->pausedUntil = Steady::now() + options_.refusedRetry;
  stream->probing = true;
  return true;
}

void PlantForwarder::Lost() {
  std::lock_guard lock(mutex_);
  sent_.clear();
  for (Stream* stream : {&coils_, &events_}) {
    stream->inFlight.clear();
    stream->read = stream->acked;
  }
  holdForResend_ = false;
}

void PlantForwarder::RewindLocked(Stream& stream) {
  // Its messages still in flight are ours, and count for nothing: their records are read again.
  for (auto& [mid, sent] : sent_) {
    if (sent.stream == &stream) sent = Sent{};
  }
  stream.inFlight.clear();
  stream.read = stream.acked;
  if (holdForResend_ && coils_.inFlight.empty() && events_.inFlight.empty()) {
    holdForResend_ = false;
  }
}

void PlantForwarder::LinkChanged(const PlantLinkState& state) {
  bool wake = false;
  {
    std::lock_guard lock(mutex_);
    const bool wasOnline = online_;
    online_ = state.kind == PlantLinkState::Kind::Online;
    if (state.kind == PlantLinkState::Kind::Off) {
      // The session ended, and with it what libmosquitto kept to send again: read it again.
      sent_.clear();
      for (Stream* stream : {&coils_, &events_}) {
        stream->inFlight.clear();
        stream->read = stream->acked;
      }
      holdForResend_ = false;
    } else if (wasOnline && !online_) {
      holdForResend_ = !coils_.inFlight.empty() || !events_.inFlight.empty();
    }
    if (online_ && !wasOnline) {
      woken_ = true;
      wake = true;
    }
  }
  if (wake) changed_.notify_all();
}

void PlantForwarder::AdvanceLocked(Stream& stream) {
  while (!stream.inFlight.empty() && stream.inFlight.front().acknowledged) {
    stream.acked = {stream.inFlight.front().key, stream.inFlight.front().count};
    stream.inFlight.pop_front();
  }
}

std::size_t PlantForwarder::RoomLocked() const {
  if (holdForResend_) return 0;
  const std::size_t inFlight = coils_.inFlight.size() + events_.inFlight.size();
  return inFlight >= options_.window ? 0 : options_.window - inFlight;
}

void PlantForwarder::Run() {
  journal::JournalReader reader;
  std::optional<FileId> opened;
  bool readFailed = false;
  std::optional<Steady::time_point> retryAt;
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      const Steady::time_point rescanAt = retryAt ? *retryAt : Steady::now() + options_.rescanEvery;
      for (;;) {
        if (stopping_ || woken_) break;
        const Steady::time_point now = Steady::now();
        if (now >= rescanAt) break;
        Steady::time_point wakeAt = rescanAt;
        if (marksMoved_) {
          const Steady::time_point markAt = lastMarkPost_ + MARK_EVERY;
          if (now >= markAt) break;
          wakeAt = std::min(wakeAt, markAt);
        }
        changed_.wait_until(lock, wakeAt);
      }
      if (stopping_) break;
      woken_ = false;
    }
    retryAt.reset();

    if (Reopen(reader, opened, readFailed)) {
      if (!PublishSome(reader, readFailed)) retryAt = Steady::now() + REFUSED_RETRY;
    }
    PostMarks(false);
  }
  PostMarks(true);
}

bool PlantForwarder::Reopen(journal::JournalReader& reader, std::optional<FileId>& opened,
                            bool& readFailed) {
  // Looked at before opening: a file replaced in between is found replaced at the next look.
  std::optional<FileId> now;
  struct stat info {};
  if (::stat(options_.journalPath.c_str(), &info) == 0) {
    now = FileId{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
  }
  // The file missing for a moment (moved aside, the new one not made yet): the open one stays.
  if (!now) return opened.has_value() && !readFailed;
  if (opened == now) {
    // The same file that could not be read a moment ago: opened afresh, read on from where
    // the forwarder is, so that nothing in flight is published twice.
    if (!readFailed) return true;
    if (!reader.Open(options_.journalPath)) return false;
    readFailed = false;
    return true;
  }
  opened.reset();
  readFailed = false;
  // Not there yet, or not a journal yet: the writer makes it; the next look tries again. A
  // journal without an identity has not been opened by the writer since journals got one: its
  // records go out once it has, so that none goes out without telling which journal it is of.
  if (!reader.Open(options_.journalPath) || reader.Journal().empty()) return false;
  Position coil;
  Position event;
  if (!reader.ForwardedMark(coils_.name, coil.upto, coil.count) ||
      !reader.ForwardedMark(events_.name, event.upto, event.count)) {
    return false;
  }
  {
    std::lock_guard lock(mutex_);
    // What was handed over from a journal replaced since counts for nothing in this one; its
    // acknowledgements are still ours.
    for (auto& [mid, sent] : sent_) sent = Sent{};
    for (const auto& [stream, mark] : {std::pair{&coils_, coil}, std::pair{&events_, event}}) {
      stream->inFlight.clear();
      stream->read = stream->acked = stream->posted = mark;
    }
    marksMoved_ = false;
    holdForResend_ = false;
  }
  opened = now;
  return true;
}

bool PlantForwarder::PublishSome(const journal::JournalReader& reader, bool& readFailed) {
  return PublishRecords(reader, coils_, readFailed) && PublishRecords(reader, events_, readFailed);
}

bool PlantForwarder::PublishRecords(const journal::JournalReader& reader, Stream& stream,
                                    bool& readFailed) {
  const bool isCoils = &stream == &coils_;
  for (;;) {
    Position from;
    std::size_t room = 0;
    {
      std::lock_guard lock(mutex_);
      if (!online_ || Steady::now() < stream.pausedUntil) return true;
      room = RoomLocked();
      if (stream.probing && !stream.inFlight.empty()) room = 0;
      if (stream.probing) room = std::min<std::size_t>(room, 1);
      from = stream.read;
    }
    if (room == 0) return true;  // an acknowledgement wakes the thread
    // Only what a commit with a full sync put on the disk: a record the broker acknowledged
    // must still be in the journal after a power cut, or its number would be given again.
    Position durable;
    if (!reader.DurableMark(stream.name, durable.upto, durable.count)) {
      readFailed = true;
      return true;
    }
    const int limit = static_cast<int>(std::min(room, PAGE));
    std::vector<std::pair<std::string, Position>> page;
    if (isCoils) {
      std::vector<journal::CoilRecord> coils;
      if (!reader.CoilsAfter(from.upto, durable.upto, limit, coils)) {
        readFailed = true;
        return true;
      }
      for (const journal::CoilRecord& coil : coils) {
        page.emplace_back(CoilPayload(options_.stationId, coil), Position{coil.number, 0});
      }
    } else {
      std::vector<journal::EventRecord> events;
      if (!reader.EventsAfter(from.upto, from.count, durable.upto, durable.count, limit, events)) {
        readFailed = true;
        return true;
      }
      for (const journal::EventRecord& event : events) {
        page.emplace_back(EventPayload(options_.stationId, event), Position{event.id, event.count});
      }
    }
    if (page.empty()) return true;
    for (const auto& [payload, position] : page) {
      std::lock_guard lock(mutex_);
      switch (PublishLocked(stream, from, payload, position)) {
        case PublishOutcome::Published:
          from = position;
          break;
        case PublishOutcome::Refused:
          return false;
        case PublishOutcome::Offline:
          return true;
        case PublishOutcome::Rewound:
          // The session ended meanwhile; what it held is read again from the marks.
          woken_ = true;
          return true;
      }
    }
    if (page.size() < static_cast<std::size_t>(limit)) return true;
  }
}

PlantForwarder::PublishOutcome PlantForwarder::PublishLocked(Stream& stream, Position after,
                                                             const std::string& payload,
                                                             Position position) {
  if (!online_) return PublishOutcome::Offline;
  if (!(stream.read == after)) return PublishOutcome::Rewound;
  // Under the lock, so that the acknowledgement, which may come before publish_ returns, finds
  // the message id recorded.
  const PublishResult result = publish_(stream.topic, payload);
  if (!result) return PublishOutcome::Refused;
  stream.inFlight.push_back({position.upto, position.count, false});
  sent_[result.mid] = Sent{&stream, &stream.inFlight.back()};
  stream.read = position;
  return PublishOutcome::Published;
}

void PlantForwarder::PostMarks(bool force) {
  std::vector<journal::Forwarded> due;
  {
    std::lock_guard lock(mutex_);
    const Steady::time_point now = Steady::now();
    if (!force && (!marksMoved_ || now < lastMarkPost_ + MARK_EVERY)) return;
    for (Stream* stream : {&coils_, &events_}) {
      if (stream->acked == stream->posted) continue;
      stream->posted = stream->acked;
      due.push_back({stream->name, stream->acked.upto, stream->acked.count});
    }
    marksMoved_ = false;
    lastMarkPost_ = now;
  }
  // Outside the lock: the writer takes its own, and the session's callbacks never wait on it.
  for (journal::Forwarded& mark : due) marks_.Post(std::move(mark));
}

}  // namespace windrel::plant
