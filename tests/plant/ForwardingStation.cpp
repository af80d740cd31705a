/*
 * Wires a test station's journal writer, forwarder and MQTT session together and counts what
 * passes between them. The writer's written callback wakes the forwarder through an atomic pointer
 * that is set after the forwarder starts and cleared on Close. The forwarder publishes through a
 * lambda that can fake refusals and records payloads, per-topic counts and the number outstanding.
 * Session callbacks pass link states, acknowledgements, refusals and losses to the forwarder.
 * Forwarded marks go through MarkProbe, which records them for WaitFor and passes every entry on
 * to the current writer.
 */
#include "ForwardingStation.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "TestMqttClient.h"

namespace windrel::plant::testing {

// The lock is held across the writer's Post as well, so HandTo cannot swap writers while an entry
// is being handed on.
void MarkProbe::Post(journal::Entry entry) {
  std::lock_guard lock(mutex_);
  if (const auto* mark = std::get_if<journal::Forwarded>(&entry)) {
    posted_.push_back(*mark);
    changed_.notify_all();
  }
  writer_->Post(std::move(entry));
}

void MarkProbe::Clear() {
  std::lock_guard lock(mutex_);
  posted_.clear();
}

void MarkProbe::HandTo(journal::JournalSink& writer) {
  std::lock_guard lock(mutex_);
  writer_ = &writer;
}

std::vector<journal::Forwarded> MarkProbe::Posted() const {
  std::lock_guard lock(mutex_);
  return posted_;
}

bool MarkProbe::WaitFor(const std::string& stream, std::int64_t upto, std::int64_t count) const {
  std::unique_lock lock(mutex_);
  // Example: WaitFor(stream, 5, 2) is met by a mark at upto 6 with any count, or at upto 5 with
  // count 2 or more, but not by upto 5 with count 1.
  return changed_.wait_for(lock, MQTT_PATIENCE, [&] {
    return std::any_of(posted_.begin(), posted_.end(), [&](const journal::Forwarded& mark) {
      return mark.stream == stream &&
             (mark.upto > upto || (mark.upto == upto && mark.count >= count));
    });
  });
}

// Used by the constructor and by ReplaceJournal, so each new writer has the same callbacks.
journal::WriterOptions ForwardingStation::WriterOptions() {
  journal::WriterOptions options;
  options.path = setup_.journalPath;
  // What the writer tells an operator goes to the test's log: a journal that could not be
  // written or was moved aside explains a missing record there.
  options.tell = [](const std::string& text) {
    std::fprintf(stderr, "journal writer: %s\n", text.c_str());
  };
  options.written = [this] {
    // wake_ is null before the forwarder starts and after Close, so a write then wakes nobody.
    if (PlantForwarder* forwarder = wake_.load()) forwarder->Wake();
  };
  return options;
}

ForwardingStation::ForwardingStation(ForwardingSetup setup) : setup_(std::move(setup)) {
  writer_ = std::make_unique<journal::JournalWriter>(WriterOptions());
  // The probe wraps the writer before the forwarder is built, since the forwarder posts its marks
  // to the probe.
  marks_ = std::make_unique<MarkProbe>(*writer_);

  ForwarderOptions options;
  options.journalPath = setup_.journalPath;
  options.stationId = setup_.station;
  options.coilTopic = "windrel/" + setup_.station + "/coil";
  options.eventTopic = "windrel/" + setup_.station + "/event";
  options.window = setup_.window;
  options.refusedRetry = setup_.refusedRetry;
  const auto publish = [this](std::string_view topic, std::string_view payload) {
    // Example with refuseEvery 3: calls 3, 6, 9 return a refusal with message id 0 and never reach
    // the session; faked refusals count toward publishes_ too.
    if (setup_.refuseEvery > 0 && ++publishes_ % setup_.refuseEvery == 0) {
      return PublishResult{0, "the session's queue is full"};
    }
    PublishResult result = session_->Publish(topic, payload, Qos::AtLeastOnce, false);
    if (result) {
      {
        std::lock_guard lock(publishedMutex_);
        // A payload already in the set counts as published twice.
        if (!published_.emplace(payload).second) ++publishedTwice_;
        ++publishedOn_[std::string(topic)];
      }
      // Raises the high-water mark with a compare-and-swap loop; on failure, `most` is reloaded
      // and compared again.
      const int now = ++outstanding_;
      int most = mostOutstanding_.load();
      while (now > most && !mostOutstanding_.compare_exchange_weak(most, now)) {
      }
    }
    return result;
  };
  forwarder_ = std::make_unique<PlantForwarder>(options, publish, *marks_);

  SessionOptions sessionOptions;
  if (!ParseBrokerUrl(setup_.url, sessionOptions.broker)) {
    throw std::runtime_error("bad broker URL " + setup_.url);
  }
  sessionOptions.clientId = "station-" + setup_.station;
  sessionOptions.keepAlive = std::chrono::seconds(5);
  sessionOptions.retryFirst = std::chrono::milliseconds(100);
  sessionOptions.retryMax = std::chrono::milliseconds(400);
  sessionOptions.resendTimeout = setup_.resendTimeout;
  SessionCallbacks callbacks;
  // States are recorded before the forwarder hears of them.
  callbacks.stateChanged = [this](const PlantLinkState& state) {
    {
      std::lock_guard lock(statesMutex_);
      states_.push_back(state);
    }
    forwarder_->LinkChanged(state);
  };
  callbacks.refused = [this](int mid, const std::string&) {
    --outstanding_;
    ++refused_;
    // An id the forwarder does not know counts as foreign, on top of the refusal.
    if (!forwarder_->Refused(mid)) ++foreign_;
  };
  callbacks.lost = [this] { forwarder_->Lost(); };
  callbacks.acknowledged = [this](int mid) {
    // Counted down before the forwarder hears of it, since it may publish the next one at once;
    // an acknowledgement counted before its publish only ever makes the count too low.
    --outstanding_;
    if (!forwarder_->Acknowledged(mid)) ++foreign_;
  };
  session_ = std::make_unique<MqttSession>(sessionOptions, callbacks);

  // The forwarder starts before wake_ points to it and before the session starts, so neither a
  // writer wake nor a session callback reaches it earlier.
  forwarder_->Start();
  wake_ = forwarder_.get();
  if (Status started = session_->Start(); !started) {
    throw std::runtime_error("the session did not start: " + started.Reason());
  }
}

int ForwardingStation::PublishedTwice() const {
  std::lock_guard lock(publishedMutex_);
  return publishedTwice_;
}

std::vector<PlantLinkState> ForwardingStation::States() const {
  std::lock_guard lock(statesMutex_);
  return states_;
}

int ForwardingStation::PublishedOn(const std::string& topic) const {
  std::lock_guard lock(publishedMutex_);
  const auto found = publishedOn_.find(topic);
  return found == publishedOn_.end() ? 0 : found->second;
}

std::set<std::string> ForwardingStation::Published() const {
  std::lock_guard lock(publishedMutex_);
  return published_;
}

void ForwardingStation::WakeForwarder() {
  if (PlantForwarder* forwarder = wake_.load()) forwarder->Wake();
}

ForwardingStation::~ForwardingStation() {
  Close();
}

void ForwardingStation::ReplaceJournal(const std::string& movedTo) {
  // Flushing first puts everything posted so far into the file that is about to move.
  writer_->Flush();
  // Marks posted meanwhile are of the old file: they go nowhere.
  static journal::NoJournal nowhere;
  marks_->HandTo(nowhere);
  // The old writer is destroyed before its files are renamed.
  writer_.reset();
  // The side files move with the journal; any that do not exist are skipped.
  for (const char* suffix : {"", "-wal", "-shm"}) {
    const std::filesystem::path from = setup_.journalPath + suffix;
    if (std::filesystem::exists(from)) std::filesystem::rename(from, movedTo + suffix);
  }
  writer_ = std::make_unique<journal::JournalWriter>(WriterOptions());
  marks_->HandTo(*writer_);
}

void ForwardingStation::WindCoil(const std::string& recipe) {
  journal::CoilStarted coil;
  // Start, Cycle Start and event share one time; the end takes a later clock reading.
  coil.time = journal::Clock::now();
  coil.recipe = recipe;
  const std::string krm = "rows of " + recipe;
  for (char c : krm) coil.krm.push_back(static_cast<std::byte>(c));
  coil.numCoils = 4;
  coil.direction = 1;
  coil.layers = 12;
  coil.home = 1.1f;
  coil.tensions = {100, 120};
  coil.rows = 6;
  writer_->Post(coil);
  writer_->Post(journal::CoilMark{coil.time, journal::CoilMarkKind::CycleStart});
  writer_->Post(journal::Event{coil.time, journal::EventKind::Command, "RUN COIL " + recipe});
  writer_->Post(journal::CoilEnded{journal::Clock::now(), journal::Outcome::Completed});
}

void ForwardingStation::Close() {
  // The session stops first, so no acknowledgement or state change reaches the forwarder while it
  // stops; wake_ is cleared before the last flush, so that flush wakes nothing.
  if (session_) session_->Stop();
  if (forwarder_) forwarder_->Stop();
  wake_ = nullptr;
  if (writer_) writer_->Flush();
}

}  // namespace windrel::plant::testing
