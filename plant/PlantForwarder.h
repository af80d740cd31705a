// Store and forward of the journal's coil records and events to the plant's broker. The journal
// is the store: a thread of the forwarder's own reads it from the marks of what the broker
// acknowledged on, up to the writer's durable mark (never a record a power cut could still take
// back), publishes each record in order (QoS 1) while the link is online, and posts the marks
// back to the journal's writer as the acknowledgements come. Whatever was not
// acknowledged when the station stopped or died goes out again from the journal at the next
// start, so a consumer may see a record twice and drops the repeat by its number or id.
//
// Messages already handed to the session stay tracked across an outage: libmosquitto keeps them
// and sends them again itself after the reconnect, so the forwarder never publishes them twice,
// and publishes nothing new until they are acknowledged. Only when the session ends (its state
// Off) or is made anew (Lost) are they taken as lost and read again. A message the broker
// refuses (its access list) keeps its stream's mark where it was: the stream is read again from
// the mark after a pause, one message at a time until the broker takes one.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>

#include "JournalSink.h"
#include "MqttSession.h"
#include "PlantLinkState.h"

namespace windrel::journal {
class JournalReader;
}

namespace windrel::plant {

struct ForwarderOptions {
  std::string journalPath;
  std::string stationId;
  std::string coilTopic;     // windrel/S/coil
  std::string eventTopic;    // windrel/S/event
  std::size_t window = 200;  // messages published and not yet acknowledged, at most
  std::chrono::milliseconds rescanEvery{1000};  // looks again even when not woken
  // A stream whose message the broker refused is read again this late (its access list may be
  // put right meanwhile).
  std::chrono::milliseconds refusedRetry{5000};
};

class PlantForwarder {
 public:
  // `publish` hands a QoS 1, not retained message to the session (MqttSession::Publish);
  // `marks` is the journal writer, where the acknowledged marks are posted.
  using Publish = std::function<PublishResult(std::string_view topic, std::string_view payload)>;

  PlantForwarder(ForwarderOptions options, Publish publish, journal::JournalSink& marks);
  PlantForwarder(const PlantForwarder&) = delete;
  PlantForwarder& operator=(const PlantForwarder&) = delete;
  ~PlantForwarder();  // stops

  void Start();  // its own thread: reads the journal, publishes
  void Stop();   // joins; posts the last mark
  void Wake();   // any thread, never blocks: something new may be in the journal
  // From the session's callback; false when `mid` is not one of ours.
  bool Acknowledged(int mid);
  // The broker refused `mid` (SessionCallbacks::refused); false when it is not one of ours.
  bool Refused(int mid);
  // Everything handed to the session is gone (SessionCallbacks::lost): read again from the marks.
  void Lost();
  void LinkChanged(const PlantLinkState& state);  // from the session's callback

 private:
  // A record handed to the session: a coil's number, or an event's id with its burst count.
  struct InFlight {
    std::int64_t key = 0;
    std::int64_t count = 0;
    bool acknowledged = false;
  };
  struct Position {
    std::int64_t upto = 0;
    std::int64_t count = 0;
    bool operator==(const Position&) const = default;
  };
  struct Stream {
    const char* name;
    std::string topic;
    Position read;                  // the newest record handed to the session
    Position acked;                 // everything up to here acknowledged
    Position posted;                // the mark last posted to the journal
    std::deque<InFlight> inFlight;  // in the order published
    // After a refusal by the broker: nothing is published before `pausedUntil`, and then one
    // message at a time until one is acknowledged.
    std::chrono::steady_clock::time_point pausedUntil{};
    bool probing = false;
  };
  // Where an acknowledgement goes: its stream and record, or nowhere for a message of a
  // journal since replaced, which is ours but counts for nothing.
  struct Sent {
    Stream* stream = nullptr;
    InFlight* record = nullptr;
  };

  // Which file a path names, to tell a journal replaced by a new file.
  struct FileId {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool operator==(const FileId&) const = default;
  };
  enum class PublishOutcome { Published, Refused, Offline, Rewound };

  void Run();
  // Opens the journal when it is not open, could not be read (`readFailed`), or was replaced
  // by a new file (whose marks start the streams afresh); false when there is no journal to
  // read now, or one the writer has not yet given its identity.
  bool Reopen(journal::JournalReader& reader, std::optional<FileId>& opened, bool& readFailed);
  // Hands the records after each stream's position to the session while there is room in the
  // window; false when a publish was refused and is to be tried again soon.
  bool PublishSome(const journal::JournalReader& reader, bool& readFailed);
  bool PublishRecords(const journal::JournalReader& reader, Stream& stream, bool& readFailed);
  // Publishes one record, unless the link went away or the stream was read again from its
  // mark since `after` was its position.
  PublishOutcome PublishLocked(Stream& stream, Position after, const std::string& payload,
                               Position position);
  std::size_t RoomLocked() const;
  // Moves `stream`'s acknowledged mark over the acknowledged front of what is in flight.
  static void AdvanceLocked(Stream& stream);
  // What is in flight on `stream` counts for nothing any more; it is read again from its mark.
  void RewindLocked(Stream& stream);
  // Posts the marks that moved, at most every so often, or at once when `force`d.
  void PostMarks(bool force);

  const ForwarderOptions options_;
  const Publish publish_;
  journal::JournalSink& marks_;

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  bool started_ = false;
  bool stopping_ = false;
  bool woken_ = true;
  bool online_ = false;
  bool marksMoved_ = false;  // an acknowledged mark moved since the last post
  // What was in flight when the link went away is sent again by libmosquitto after the
  // reconnect, behind anything published from the moment the link is back: nothing new goes
  // out until it is acknowledged, so that the records still arrive in order.
  bool holdForResend_ = false;
  Stream coils_;
  Stream events_;
  std::unordered_map<int, Sent> sent_;  // by the session's message id
  std::chrono::steady_clock::time_point lastMarkPost_{};
  std::thread thread_;
};

}  // namespace windrel::plant
