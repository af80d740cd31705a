// Listeners that play a broken broker on loopback: one that accepts and never answers, one that
// takes the login and then never reads again, so that the station's socket fills up, and a small
// broker of the test's own for what mosquitto will not do on cue: speak only MQTT 3.1.1, or lose
// what was in flight and never acknowledge it when it is sent again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace windrel::plant::testing {

// The protocol level of a CONNECT packet (4: MQTT 3.1.1, 5: MQTT 5); -1 when it is cut short.
int ConnectProtocolLevel(const std::uint8_t* connect, std::size_t size);
// A CONNACK that takes the login, in the form of `protocolLevel`.
std::vector<std::uint8_t> ConnackAccepting(int protocolLevel);

// The kernel completes each connection on the listening socket; nobody ever reads or answers.
class SilentListener {
 public:
  SilentListener();
  ~SilentListener();
  SilentListener(const SilentListener&) = delete;
  SilentListener& operator=(const SilentListener&) = delete;
  int Port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

// Answers the first CONNECT with a CONNACK that accepts it, then reads nothing more until it
// is destroyed. Its receive buffer is small, so a few writes fill the connection.
class StalledBroker {
 public:
  StalledBroker();
  ~StalledBroker();
  StalledBroker(const StalledBroker&) = delete;
  StalledBroker& operator=(const StalledBroker&) = delete;
  int Port() const { return port_; }

 private:
  void Serve();

  int listener_ = -1;
  int connection_ = -1;
  int port_ = 0;
  int wake_[2] = {-1, -1};
  std::thread thread_;
};

struct ScriptedBrokerSetup {
  // False: a CONNECT of MQTT 5 is refused as a broker of 3.1.1 refuses it (CONNACK code 1).
  bool speaksMqtt5 = true;
  // The first connection is closed, unanswered, once it brought this many QoS 1 messages (0:
  // never); they stay unacknowledged in the client.
  int dropFirstAfter = 0;
  // A QoS 1 message sent again (DUP set) is never acknowledged, as by a broker that restarted
  // without persistence and lost the session it belonged to.
  bool ignoreResent = false;
  // Not 0: the first login is thrown off right after it was taken, with an MQTT 5 DISCONNECT of
  // this reason code (0x8E: "session taken over").
  int disconnectFirstWith = 0;
};

// Takes every login, acknowledges QoS 1 messages and subscriptions, answers pings; one
// connection at a time, in the form of the protocol level the client speaks.
class ScriptedBroker {
 public:
  explicit ScriptedBroker(ScriptedBrokerSetup setup);
  ~ScriptedBroker();
  ScriptedBroker(const ScriptedBroker&) = delete;
  ScriptedBroker& operator=(const ScriptedBroker&) = delete;
  int Port() const { return port_; }

  // The protocol levels of the logins taken so far, in order.
  std::vector<int> Logins() const;
  // The payloads of the QoS 1 messages acknowledged so far, in order.
  std::vector<std::string> Acknowledged() const;
  // QoS 1 messages sent again (DUP) and left unacknowledged.
  int Ignored() const;

 private:
  void Serve();
  // Handles the whole packets at the front of `buffer`; false when the connection is to close.
  bool Handle(int connection, std::vector<std::uint8_t>& buffer, int& level, int& published);

  ScriptedBrokerSetup setup_;
  int listener_ = -1;
  int port_ = 0;
  int wake_[2] = {-1, -1};
  std::thread thread_;
  mutable std::mutex mutex_;
  std::vector<int> logins_;
  std::vector<std::string> acknowledged_;
  int ignored_ = 0;
};

}  // namespace windrel::plant::testing
