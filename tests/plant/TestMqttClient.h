// A plain MQTT client for tests, on libmosquitto's own thread: reads what the station sent and
// publishes what the plant would. Every wait is bounded, so a test fails rather than hangs.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

struct mosquitto;
struct mosquitto_message;

namespace windrel::plant::testing {

inline constexpr std::chrono::seconds MQTT_PATIENCE{30};

struct Received {
  std::string topic;
  std::string payload;
  bool retained = false;
};

class TestMqttClient {
 public:
  // Connects to 127.0.0.1:`port` and waits for the broker's answer; throws when it does not come.
  // A client with `cleanSession` false keeps its subscriptions at a persistent broker, which
  // queues what comes while the client is away; libmosquitto reconnects it by itself.
  TestMqttClient(int port, const std::string& clientId, bool cleanSession = true);
  ~TestMqttClient();
  TestMqttClient(const TestMqttClient&) = delete;
  TestMqttClient& operator=(const TestMqttClient&) = delete;

  // Subscribes with QoS 1 and waits for the broker's acknowledgement.
  void Subscribe(const std::string& topicFilter);
  // Publishes with QoS 1 and waits for the broker's acknowledgement.
  void Publish(const std::string& topic, const std::string& payload, bool retained);
  // Publishes every (topic, payload) at once, not retained, with `qos` (0 or 1); with QoS 1
  // waits for the broker's acknowledgement of them all.
  void PublishAll(const std::vector<std::pair<std::string, std::string>>& messages, int qos);

  // What arrived so far, in order.
  std::vector<Received> Messages() const;
  // Waits until at least `count` messages arrived (or patience ran out); what arrived.
  std::vector<Received> WaitForMessages(std::size_t count) const;
  // Waits until what arrived satisfies `done` (or patience ran out); what arrived.
  std::vector<Received> WaitForMessages(
      const std::function<bool(const std::vector<Received>&)>& done) const;

 private:
  static void OnConnect(mosquitto* client, void* self, int code);
  static void OnSubscribe(mosquitto* client, void* self, int mid, int count, const int* granted);
  static void OnPublish(mosquitto* client, void* self, int mid);
  static void OnMessage(mosquitto* client, void* self, const mosquitto_message* message);
  void WaitFor(int mid, std::vector<int>& done);

  mosquitto* client_ = nullptr;
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  bool connected_ = false;
  std::vector<int> subscribed_;
  std::vector<int> published_;
  std::vector<Received> messages_;
};

}  // namespace windrel::plant::testing
