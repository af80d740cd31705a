/*
 * Wraps a libmosquitto client for tests. The constructor connects and starts libmosquitto's
 * network thread. That thread's static callbacks record the connect, acknowledged message ids and
 * incoming messages in members guarded by mutex_, and wake any waiter through changed_. The test's
 * thread publishes or subscribes, takes the id libmosquitto assigns, and blocks in WaitFor until
 * that id appears in the matching list, or throws after MQTT_PATIENCE. Received messages
 * accumulate in arrival order and are handed back as copies.
 */
#include "TestMqttClient.h"

#include <mosquitto.h>

#include <algorithm>
#include <stdexcept>

namespace windrel::plant::testing {

TestMqttClient::TestMqttClient(int port, const std::string& clientId, bool cleanSession) {
  mosquitto_lib_init();
  // this goes in as the user data, so each static callback can cast it back to the object it
  // belongs to.
  client_ = mosquitto_new(clientId.c_str(), cleanSession, this);
  if (client_ == nullptr) throw std::runtime_error("mosquitto_new failed");
  mosquitto_int_option(client_, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
  mosquitto_connect_callback_set(client_, &TestMqttClient::OnConnect);
  mosquitto_subscribe_callback_set(client_, &TestMqttClient::OnSubscribe);
  mosquitto_publish_callback_set(client_, &TestMqttClient::OnPublish);
  mosquitto_message_callback_set(client_, &TestMqttClient::OnMessage);
  // Keepalive is 30 seconds; the loop thread must be running before the wait below, because that
  // thread delivers the connect callback.
  if (mosquitto_connect(client_, "127.0.0.1", port, 30) != MOSQ_ERR_SUCCESS ||
      mosquitto_loop_start(client_) != MOSQ_ERR_SUCCESS) {
    // A constructor that throws runs no destructor, so the handle is freed here before throwing.
    mosquitto_destroy(client_);
    throw std::runtime_error("the test client could not connect to port " + std::to_string(port));
  }
  std::unique_lock lock(mutex_);
  // OnConnect sets connected_ only for return code 0; a refused login leaves it false, so this
  // wait runs out and throws.
  if (!changed_.wait_for(lock, MQTT_PATIENCE, [this] { return connected_; })) {
    // Released first: stopping the loop joins its thread, which may be blocked in a callback
    // waiting for this very mutex.
    lock.unlock();
    mosquitto_loop_stop(client_, true);
    mosquitto_destroy(client_);
    throw std::runtime_error("the broker did not take the test client's login");
  }
}

TestMqttClient::~TestMqttClient() {
  // Disconnecting first lets the loop thread end on its own; loop_stop with force false then waits
  // for it.
  mosquitto_disconnect(client_);
  mosquitto_loop_stop(client_, false);
  mosquitto_destroy(client_);
}

// Ids are kept in a list rather than caught as events, so an acknowledgement that arrives before
// this call is still found.
void TestMqttClient::WaitFor(int mid, std::vector<int>& done) {
  std::unique_lock lock(mutex_);
  if (!changed_.wait_for(lock, MQTT_PATIENCE,
                         [&] { return std::find(done.begin(), done.end(), mid) != done.end(); })) {
    throw std::runtime_error("the broker did not acknowledge the test client");
  }
}

void TestMqttClient::Subscribe(const std::string& topicFilter) {
  int mid = 0;
  if (mosquitto_subscribe(client_, &mid, topicFilter.c_str(), 1) != MOSQ_ERR_SUCCESS) {
    throw std::runtime_error("the test client could not subscribe to " + topicFilter);
  }
  WaitFor(mid, subscribed_);
}

void TestMqttClient::Publish(const std::string& topic, const std::string& payload, bool retained) {
  int mid = 0;
  // QoS 1, so the broker acknowledges and OnPublish records the id that WaitFor looks for.
  if (mosquitto_publish(client_, &mid, topic.c_str(), static_cast<int>(payload.size()),
                        payload.data(), 1, retained) != MOSQ_ERR_SUCCESS) {
    throw std::runtime_error("the test client could not publish on " + topic);
  }
  WaitFor(mid, published_);
}

void TestMqttClient::PublishAll(const std::vector<std::pair<std::string, std::string>>& messages,
                                int qos) {
  std::vector<int> mids;
  for (const auto& [topic, payload] : messages) {
    int mid = 0;
    if (mosquitto_publish(client_, &mid, topic.c_str(), static_cast<int>(payload.size()),
                          payload.data(), qos, false) != MOSQ_ERR_SUCCESS) {
      throw std::runtime_error("the test client could not publish on " + topic);
    }
    mids.push_back(mid);
  }
  // With QoS 0 the broker sends no acknowledgement, so the method returns once every message is
  // handed to libmosquitto.
  if (qos == 0) return;
  for (int mid : mids) WaitFor(mid, published_);
}

std::vector<Received> TestMqttClient::Messages() const {
  std::lock_guard lock(mutex_);
  return messages_;
}

std::vector<Received> TestMqttClient::WaitForMessages(std::size_t count) const {
  std::unique_lock lock(mutex_);
  // The wait's result is ignored: on timeout the caller gets whatever arrived and checks the count
  // itself.
  changed_.wait_for(lock, MQTT_PATIENCE, [&] { return messages_.size() >= count; });
  return messages_;
}

std::vector<Received> TestMqttClient::WaitForMessages(
    const std::function<bool(const std::vector<Received>&)>& done) const {
  std::unique_lock lock(mutex_);
  changed_.wait_for(lock, MQTT_PATIENCE, [&] { return done(messages_); });
  return messages_;
}

void TestMqttClient::OnConnect(mosquitto*, void* self, int code) {
  auto& client = *static_cast<TestMqttClient*>(self);
  std::lock_guard lock(client.mutex_);
  client.connected_ = code == 0;
  client.changed_.notify_all();
}

void TestMqttClient::OnSubscribe(mosquitto*, void* self, int mid, int, const int*) {
  auto& client = *static_cast<TestMqttClient*>(self);
  std::lock_guard lock(client.mutex_);
  client.subscribed_.push_back(mid);
  client.changed_.notify_all();
}

void TestMqttClient::OnPublish(mosquitto*, void* self, int mid) {
  auto& client = *static_cast<TestMqttClient*>(self);
  std::lock_guard lock(client.mutex_);
  client.published_.push_back(mid);
  client.changed_.notify_all();
}

// The payload is copied with its explicit length, so zero bytes inside it survive.
void TestMqttClient::OnMessage(mosquitto*, void* self, const mosquitto_message* message) {
  auto& client = *static_cast<TestMqttClient*>(self);
  std::lock_guard lock(client.mutex_);
  client.messages_.push_back({message->topic,
                              std::string(static_cast<const char*>(message->payload),
                                          static_cast<std::size_t>(message->payloadlen)),
                              message->retain});
  client.changed_.notify_all();
}

}  // namespace windrel::plant::testing
