// Listeners that play a broken broker on loopback: one that accepts and never answers, and one
// that takes the login and then never reads again, so that the station's socket fills up.
#pragma once

#include <thread>

namespace windrel::plant::testing {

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
