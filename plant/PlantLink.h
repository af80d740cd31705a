// The station's link to the plant: the one object the station creates when a broker is set. It
// owns the MQTT session (presence on the status topic), publishes the station's state and live
// values, takes recipes from the plant when the administrator allows it, and forwards the
// journal's coil records and events.
//
// Every call from the station returns at once: the window's and the drive's values are only
// kept here and published by the link's own thread, which also takes the recipes (their file
// writes never run on the network thread, which must keep answering the broker).
//
// Every put gets exactly one answer: accepted, refused with the reason, or busy (send it again
// later) when MAX_WAITING_RECIPES wait to be taken already. Answers wait for the session
// (MAX_WAITING_ANSWERS at most) and are tracked until the broker has them; those the session
// lost when it was made anew go out again.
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
#include "PlantIdentity.h"
#include "PlantLinkState.h"
#include "PlantTopics.h"
#include "RecipeIntake.h"
#include "StationState.h"
#include "Status.h"

namespace windrel::plant {

// Puts waiting for the link's thread to take them; more are answered busy at once.
inline constexpr std::size_t MAX_WAITING_RECIPES = 16;
// Answers waiting to be handed to the session (which keeps at most its own cap unacknowledged).
// A put that comes when this many wait is not answered, and the journal says how many were not.
inline constexpr std::size_t MAX_WAITING_ANSWERS = 10000;
inline constexpr std::size_t MAX_WAITING_ANSWER_BYTES = std::size_t{4} << 20;

struct PlantLinkOptions {
  BrokerUrl broker;  // an empty host: no broker, the link stays Off
  std::string stationId;
  PlantIdentity identity;  // published retained on every connect
  std::string user;
  std::string password;
  std::string caFile;
  std::string caFolder = "/etc/ssl/certs";  // the system's CAs, when caFile is empty
  // How long what is sent again after a reconnect may wait for the broker (PlantResendSeconds).
  std::chrono::seconds resendTimeout{30};
  // After another connection took the session over (two stations with one id).
  std::chrono::milliseconds takenOverWait{300000};
  std::size_t recipeMaxBytes = std::size_t{2} << 20;  // PlantRecipeMaxBytes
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
    std::size_t busy = 0;        // puts answered busy since
    bool answersQueued = false;  // by another thread: answers wait to be handed over
    bool linkChanged = false;
    bool cameOnline = false;  // a connect since, however brief
  };

  Status CheckOptions() const;
  void Run();
  void Publish(std::string_view topic, const std::string& payload, Qos qos, bool retained);
  void OnLinkChanged(const PlantLinkState& state);
  void OnMessage(const MqttMessage& message);
  void OnAcknowledged(int mid);
  void OnRefused(int mid, const std::string& reason);
  void OnLost();
  // Adds an answer to those waiting; false when they are at their cap. Under mutex_.
  bool QueueAnswerLocked(std::string answer);
  // Hands waiting answers to the session while it takes them; false when it refused one, which
  // is tried again soon.
  bool PublishAnswers();
  void TakeRecipe(const MqttMessage& message, const StationState* latest);
  IntakeContext Context() const;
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
  // Answers not yet handed to the session, in the order of their puts, and their bytes.
  std::deque<std::string> answersWaiting_;
  std::size_t answerBytes_ = 0;
  std::size_t unanswered_ = 0;  // puts that found the answers at their cap, not yet journaled

  // Answers the session took and the broker has not acknowledged, by the session's id; held
  // across the handing over, so that an acknowledgement that comes first finds its answer.
  std::mutex answersMutex_;
  std::map<int, std::string> answersInFlight_;
};

}  // namespace windrel::plant
