// The station's link to the plant: the one object the station creates when a broker is set. It
// owns the MQTT session (presence on the status topic), publishes the station's state and live
// values, takes recipes from the plant when the administrator allows it, and forwards the
// journal's coil records and events.
//
// Every call from the station returns at once: the window's and the drive's values are only
// kept here and published by the link's own thread, which also takes the recipes (their file
// writes never run on the network thread, which must keep answering the broker).
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "BrokerUrl.h"
#include "JournalEntry.h"
#include "JournalSink.h"
#include "MqttSession.h"
#include "PlantForwarder.h"
#include "PlantLinkState.h"
#include "PlantTopics.h"
#include "StationState.h"
#include "Status.h"

namespace windrel::plant {

struct PlantLinkOptions {
  BrokerUrl broker;  // an empty host: no broker, the link stays Off
  std::string stationId;
  std::string user;
  std::string password;
  std::string caFile;
  std::string journalPath;  // the journal the forwarder reads; with `journal`, forwarding is on
  bool recipesIn = false;
  std::string coilFolder;  // ends in "/"
  std::chrono::milliseconds liveInterval{1000};
  std::chrono::milliseconds stateInterval{500};
  // How long Stop waits for the broker to acknowledge `offline` (SessionOptions::stopGrace).
  std::chrono::milliseconds stopGrace{2000};
  journal::JournalSink* journal = nullptr;  // recipe events (and the forwarder's marks)
  std::function<void(const PlantLinkState&)> stateChanged;  // on a plant thread
  // A recipe from the plant was saved into the coil folder under this name; on a plant thread.
  std::function<void(const std::string& name)> recipeSaved;
};

class PlantLink {
 public:
  explicit PlantLink(PlantLinkOptions options);
  PlantLink(const PlantLink&) = delete;
  PlantLink& operator=(const PlantLink&) = delete;
  ~PlantLink();  // stops

  // Checks the options and starts the link's threads; never waits for the network. A refused
  // option is the result, and State() tells it too.
  Status Start();
  void Stop();

  // The window's thread; keeps the state for the link's thread, never blocks.
  void UpdateState(const StationState& state);
  // The drive thread; keeps the newest sample for the link's thread, never blocks.
  void OfferSample(const journal::Sample& sample);
  // The journal writer's thread: new records wait to be forwarded.
  void JournalWritten();

  PlantLinkState State() const;

 private:
  // What the station handed over since the link's thread last looked.
  struct Inbox {
    std::optional<StationState> state;
    std::optional<journal::Sample> sample;
    std::deque<MqttMessage> recipes;
    bool linkChanged = false;
    bool cameOnline = false;  // a connect since, however brief
  };

  Status CheckOptions() const;
  void Run();
  void Publish(std::string_view topic, const std::string& payload, Qos qos, bool retained);
  void OnLinkChanged(const PlantLinkState& state);
  void OnMessage(const MqttMessage& message);
  void TakeRecipe(const MqttMessage& message, const std::string& coilBeingWound);
  void Post(journal::Event event);

  // The SHA-256 of the retained put last taken for each recipe name, on the link's thread. The
  // broker hands a retained put again on every reconnect; taking it again each time would undo an
  // operator's later edit of that coil whenever the link came back.
  std::map<std::string, std::string> retainedTaken_;

  const PlantLinkOptions options_;
  const PlantTopics topics_;
  std::unique_ptr<MqttSession> session_;
  // Coil records and events from the journal; none without a journal to read and mark.
  std::unique_ptr<PlantForwarder> forwarder_;
  std::atomic<PlantForwarder*> forwarderToWake_{
      nullptr};                            // the journal writer's way to it, once started
  std::optional<PlantLinkState> refused_;  // why Start refused the options
  std::thread thread_;

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  Inbox inbox_;
  bool stopping_ = false;
  bool started_ = false;
};

}  // namespace windrel::plant
