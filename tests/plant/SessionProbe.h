// What a session told its callbacks, kept for a test to wait on and look at: the states in
// order, the acknowledged and refused message ids in order, the messages received, and how
// often the session was made anew.
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "MqttSession.h"
#include "TestMqttClient.h"

namespace windrel::plant::testing {

class SessionProbe {
 public:
  SessionCallbacks Callbacks() {
    return {
        [this](const PlantLinkState& state) { Keep(states_, state); },
        [this](int mid) { Keep(acknowledged_, mid); },
        [this](const MqttMessage& message) {
          Keep(raw_, message);
          Keep(messages_,
               Received{message.topic,
                        std::string(reinterpret_cast<const char*>(message.payload.data()),
                                    message.payload.size()),
                        message.retained});
        },
        [this](int mid, const std::string& reason) {
          Keep(refused_, Refusal{mid, reason});
        },
        [this] { Keep(lost_, 1); },
    };
  }

  struct Refusal {
    int mid = 0;
    std::string reason;
  };

  // Waits until the session told `kind` for the `occurrence`th time; the state it told then, or
  // the last one told on time-out.
  PlantLinkState WaitForState(PlantLinkState::Kind kind, int occurrence = 1) const {
    std::unique_lock lock(mutex_);
    PlantLinkState found;
    changed_.wait_for(lock, MQTT_PATIENCE, [&] {
      int seen = 0;
      for (const PlantLinkState& each : states_) {
        if (each.kind == kind && ++seen == occurrence) {
          found = each;
          return true;
        }
      }
      if (!states_.empty()) found = states_.back();
      return false;
    });
    return found;
  }

  std::vector<int> WaitForAcknowledged(std::size_t count) const {
    return WaitFor(acknowledged_, count);
  }
  std::vector<Received> WaitForMessages(std::size_t count) const {
    return WaitFor(messages_, count);
  }
  // The messages as the session told them, with their sizes.
  std::vector<MqttMessage> WaitForRawMessages(std::size_t count) const {
    return WaitFor(raw_, count);
  }
  std::vector<Refusal> WaitForRefused(std::size_t count) const { return WaitFor(refused_, count); }
  std::size_t Lost() const {
    std::lock_guard lock(mutex_);
    return lost_.size();
  }
  std::vector<PlantLinkState> States() const {
    std::lock_guard lock(mutex_);
    return states_;
  }

 private:
  template <typename Value>
  void Keep(std::vector<Value>& into, Value value) {
    std::lock_guard lock(mutex_);
    into.push_back(std::move(value));
    changed_.notify_all();
  }

  template <typename Value>
  std::vector<Value> WaitFor(const std::vector<Value>& from, std::size_t count) const {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, MQTT_PATIENCE, [&] { return from.size() >= count; });
    return from;
  }

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::vector<PlantLinkState> states_;
  std::vector<int> acknowledged_;
  std::vector<Received> messages_;
  std::vector<MqttMessage> raw_;
  std::vector<Refusal> refused_;
  std::vector<int> lost_;
};

}  // namespace windrel::plant::testing
