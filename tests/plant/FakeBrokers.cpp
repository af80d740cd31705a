#include "FakeBrokers.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace windrel::plant::testing {

namespace {

constexpr int SMALL_BUFFER = 4096;

// A listening socket on a free loopback port; its port in `port`.
int Listen(int& port, int receiveBuffer) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) throw std::runtime_error("socket failed");
  if (receiveBuffer > 0) {
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
  }
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 16) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    close(fd);
    throw std::runtime_error("cannot listen on loopback");
  }
  port = ntohs(address.sin_port);
  return fd;
}

}  // namespace

int ConnectProtocolLevel(const std::uint8_t* connect, std::size_t size) {
  // The fixed header, its remaining length (1 to 4 bytes), the protocol name "MQTT" (2 + 4).
  std::size_t at = 1;
  while (at < size && at < 5 && (connect[at] & 0x80) != 0) ++at;
  at += 1 + 6;
  return at < size ? connect[at] : -1;
}

std::vector<std::uint8_t> ConnackAccepting(int protocolLevel) {
  // MQTT 5's CONNACK carries its properties' length (none) after the reason code.
  if (protocolLevel == 5) return {0x20, 0x03, 0x00, 0x00, 0x00};
  return {0x20, 0x02, 0x00, 0x00};
}

SilentListener::SilentListener() {
  fd_ = Listen(port_, 0);
}

SilentListener::~SilentListener() {
  close(fd_);
}

StalledBroker::StalledBroker() {
  listener_ = Listen(port_, SMALL_BUFFER);
  if (pipe(wake_) != 0) throw std::runtime_error("pipe failed");
  thread_ = std::thread([this] { Serve(); });
}

StalledBroker::~StalledBroker() {
  const char stop = 0;
  (void)!write(wake_[1], &stop, 1);
  thread_.join();
  if (connection_ >= 0) close(connection_);
  close(listener_);
  close(wake_[0]);
  close(wake_[1]);
}

void StalledBroker::Serve() {
  pollfd accepting[2] = {{listener_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
  if (poll(accepting, 2, -1) <= 0 || accepting[1].revents != 0) return;
  connection_ = accept(listener_, nullptr, nullptr);
  if (connection_ < 0) return;
  pollfd reading[2] = {{connection_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
  if (poll(reading, 2, -1) <= 0 || reading[1].revents != 0) return;
  // The whole CONNECT fits in one read; only its protocol level matters here.
  std::uint8_t connect[512];
  const ssize_t size = read(connection_, connect, sizeof connect);
  if (size <= 0) return;
  const std::vector<std::uint8_t> accepted =
      ConnackAccepting(ConnectProtocolLevel(connect, static_cast<std::size_t>(size)));
  if (write(connection_, accepted.data(), accepted.size()) !=
      static_cast<ssize_t>(accepted.size())) {
    return;
  }
  pollfd waiting{wake_[0], POLLIN, 0};
  poll(&waiting, 1, -1);
}

}  // namespace windrel::plant::testing
