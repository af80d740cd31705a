// Listeners that play a broken broker on loopback: one that accepts and never answers, and one
// that takes the login and then never reads again, so that the station's socket fills up.
#pragma once

#include <cstddef>
#include <cstdint>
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

}  // namespace windrel::plant::testing
