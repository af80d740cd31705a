// A station's store and forward as the plant link wires it: the journal's writer, which wakes
// the forwarder after each record; an MQTT session, whose state changes and acknowledgements go
// to the forwarder; and the forwarder, which publishes through the session and posts its marks
// to the writer. The marks posted and the messages outstanding are kept for the test to read.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "JournalWriter.h"
#include "MqttSession.h"
#include "PlantForwarder.h"

namespace windrel::plant::testing {

struct ForwardingSetup {
  std::string url;
  std::string journalPath;
  std::string station = "S1";
  std::size_t window = 200;
  // Every n-th publish is refused as a full queue would be; 0: none.
  int refuseEvery = 0;
  // How long what the session sends again after a reconnect may go unacknowledged.
  std::chrono::seconds resendTimeout{30};
  // How late a stream whose message the broker refused is read again.
  std::chrono::milliseconds refusedRetry{200};
};

// The marks the forwarder posted, handed on to the writer.
class MarkProbe final : public journal::JournalSink {
 public:
  explicit MarkProbe(journal::JournalSink& writer) : writer_(&writer) {}
  void Post(journal::Entry entry) override;
  // From now on the marks go to `writer`.
  void HandTo(journal::JournalSink& writer);
  std::vector<journal::Forwarded> Posted() const;
  // Forgets the marks posted so far, so that a wait looks only at those that follow.
  void Clear();
  // Waits until a mark of `stream` reached `upto` with `count`; false when patience ran out.
  bool WaitFor(const std::string& stream, std::int64_t upto, std::int64_t count = 0) const;

 private:
  mutable std::mutex mutex_;
  journal::JournalSink* writer_;
  mutable std::condition_variable changed_;
  std::vector<journal::Forwarded> posted_;
};

class ForwardingStation {
 public:
  // Starts the writer, the forwarder and the session at once.
  explicit ForwardingStation(ForwardingSetup setup);
  ~ForwardingStation();
  ForwardingStation(const ForwardingStation&) = delete;
  ForwardingStation& operator=(const ForwardingStation&) = delete;

  journal::JournalWriter& Journal() { return *writer_; }
  MarkProbe& Marks() const { return *marks_; }
  // The most messages that were published and not yet acknowledged at one time.
  int MostOutstanding() const { return mostOutstanding_.load(); }
  // Messages the forwarder handed to the session more than once (the same payload).
  int PublishedTwice() const;
  // Messages the session took on `topic` so far, repeats included.
  int PublishedOn(const std::string& topic) const;
  // Every payload the forwarder handed to the session.
  std::set<std::string> Published() const;
  // Has the forwarder look at the journal now rather than at its next rescan.
  void WakeForwarder();
  // Acknowledgements the forwarder did not know as its own.
  int ForeignAcknowledgements() const { return foreign_.load(); }
  // Messages the broker refused so far.
  int Refused() const { return refused_.load(); }
  // The session's states so far, in order.
  std::vector<PlantLinkState> States() const;
  // Ends the writer, moves its file aside as the writer does an unreadable one, and starts a
  // new writer on a new file under the same name.
  void ReplaceJournal(const std::string& movedTo);
  // A coil from RUN COIL to its end, with a Cycle Start, and a command event.
  void WindCoil(const std::string& recipe);
  // Stops the session, then the forwarder (which posts its last marks), then the writer.
  void Close();

 private:
  journal::WriterOptions WriterOptions();

  ForwardingSetup setup_;
  std::atomic<PlantForwarder*> wake_{nullptr};
  std::unique_ptr<journal::JournalWriter> writer_;
  std::unique_ptr<MarkProbe> marks_;
  std::unique_ptr<PlantForwarder> forwarder_;
  std::unique_ptr<MqttSession> session_;
  std::atomic<int> publishes_{0};
  std::atomic<int> outstanding_{0};
  std::atomic<int> mostOutstanding_{0};
  std::atomic<int> foreign_{0};
  std::atomic<int> refused_{0};
  mutable std::mutex statesMutex_;
  std::vector<PlantLinkState> states_;
  mutable std::mutex publishedMutex_;
  std::set<std::string> published_;
  std::map<std::string, int> publishedOn_;
  int publishedTwice_ = 0;
};

}  // namespace windrel::plant::testing
