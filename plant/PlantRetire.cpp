/*
 * Retires a station id: a session of its own client id logs in, publishes an empty retained
 * message to the id's status and state topics, and waits until both are answered. The session's
 * callbacks write its state and per-message answers into an Outcome under one mutex and wake the
 * waiting thread. One deadline, set once, bounds both waits together.
 */
#include "PlantRetire.h"

#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>

#include "MqttSession.h"
#include "PlantTopics.h"
#include "StationId.h"

namespace windrel::plant {

namespace {

// What the session told, for the caller's thread to wait on.
struct Outcome {
  std::mutex mutex;
  std::condition_variable changed;
  PlantLinkState state;
  std::map<int, std::string> answers;  // by message id: empty when acknowledged, else why not
};

}  // namespace

Status RetireStation(const RetireOptions& options) {
  if (Status id = CheckStationId(options.stationId); !id) return id;
  const PlantTopics topics(options.stationId);
  Outcome outcome;
  SessionOptions session;
  session.broker = options.broker;
  session.clientId = options.clientId;
  session.user = options.user;
  session.password = options.password;
  session.caFile = options.caFile;
  SessionCallbacks callbacks;
  callbacks.stateChanged = [&outcome](const PlantLinkState& state) {
    std::lock_guard lock(outcome.mutex);
    outcome.state = state;
    outcome.changed.notify_all();
  };
  callbacks.acknowledged = [&outcome](int mid) {
    std::lock_guard lock(outcome.mutex);
    outcome.answers[mid] = "";
    outcome.changed.notify_all();
  };
  callbacks.refused = [&outcome](int mid, const std::string& reason) {
    std::lock_guard lock(outcome.mutex);
    outcome.answers[mid] = reason;
    outcome.changed.notify_all();
  };
  MqttSession link(session, callbacks);
  if (Status started = link.Start(); !started) return started;

  // One deadline for the login and the acknowledgements alike, so the patience is their total, not
  // each one's.
  const auto deadline = std::chrono::steady_clock::now() + options.patience;
  {
    std::unique_lock lock(outcome.mutex);
    if (!outcome.changed.wait_until(
            lock, deadline, [&] { return outcome.state.kind == PlantLinkState::Kind::Online; })) {
      const PlantLinkState last = outcome.state;
      lock.unlock();
      link.Stop();
      // The seconds are truncated: a patience of 2500 ms reads as 2 s; a last state without a
      // reason reads as "no answer".
      const std::string why = last.reason.empty() ? "no answer" : last.reason;
      return Status::Failure("the broker at " + options.broker.Text() + " was not reached within " +
                             std::to_string(options.patience.count() / 1000) + " s: " + why);
    }
  }
  std::map<int, std::string> sent;  // id -> topic
  for (const std::string& topic : {topics.status, topics.state}) {
    // An empty retained payload is how MQTT drops the retained message on that topic.
    const PublishResult cleared = link.Publish(topic, std::string_view(), Qos::AtLeastOnce, true);
    if (!cleared) {
      link.Stop();
      return Status::Failure("the message clearing " + topic + " was not sent: " + cleared.refusal);
    }
    // Message ids map back to topics so that a refusal can name its topic.
    sent[cleared.mid] = topic;
  }
  std::optional<std::string> refused;
  {
    std::unique_lock lock(outcome.mutex);
    const bool answered = outcome.changed.wait_until(lock, deadline, [&] {
      for (const auto& [mid, topic] : sent) {
        if (outcome.answers.count(mid) == 0) return false;
      }
      return true;
    });
    // A refusal found below replaces the timeout as the more specific reason; of several, the one
    // with the highest message id wins.
    if (!answered) refused = "the broker did not acknowledge the clearing messages in time";
    for (const auto& [mid, topic] : sent) {
      const auto answer = outcome.answers.find(mid);
      if (answer != outcome.answers.end() && !answer->second.empty()) {
        refused = "the broker refused to clear " + topic + ": " + answer->second;
      }
    }
  }
  // Every return after a successful Start stops the session first.
  link.Stop();
  if (refused) return Status::Failure(*refused);
  return Status::Ok();
}

}  // namespace windrel::plant
