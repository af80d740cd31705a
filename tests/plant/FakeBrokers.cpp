/*
 * Plays MQTT brokers over loopback TCP for tests. A helper binds a listening socket to a port the
 * kernel picks, and two small helpers read a CONNECT's protocol level and build the CONNACK that
 * accepts it. The stalled broker's thread accepts one connection, answers its CONNECT, then blocks
 * on a wake pipe. The scripted broker's thread polls the pipe, the listener and its current
 * connection, buffers what arrives, and hands whole packets to Handle. Each destructor writes one
 * byte to the wake pipe, which makes the thread return, and joins it before closing the
 * descriptors the thread used; results the test reads sit behind a mutex because the serving
 * thread writes them.
 */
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

// The receive buffer size the stalled broker asks for on its listening socket; Listen is given 0
// elsewhere, which leaves the system default.
constexpr int SMALL_BUFFER = 4096;

// A listening socket on a free loopback port; its port in `port`.
int Listen(int& port, int receiveBuffer) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) throw std::runtime_error("socket failed");
  // The result of setsockopt is not checked, so a size the kernel refuses just leaves the default
  // in place.
  if (receiveBuffer > 0) {
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
  }
  sockaddr_in address{};
  address.sin_family = AF_INET;
  // sin_port stays 0, so bind takes any free port, which getsockname then reads back into
  // `address`.
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 16) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    // The descriptor is closed before throwing, so a failed bind, listen or getsockname leaves no
    // socket open.
    close(fd);
    throw std::runtime_error("cannot listen on loopback");
  }
  port = ntohs(address.sin_port);
  return fd;
}

}  // namespace

// Example: bytes 0x10, 0x12, 0x00, 0x04, 'M','Q','T','T', 0x05 give 5. The loop leaves `at` on the
// last remaining-length byte (never past index 4), and adding 7 skips that byte, the name's 2-byte
// length and its 4 letters.
int ConnectProtocolLevel(const std::uint8_t* connect, std::size_t size) {
  // The fixed header, its remaining length (1 to 4 bytes), the protocol name "MQTT" (2 + 4).
  std::size_t at = 1;
  while (at < size && at < 5 && (connect[at] & 0x80) != 0) ++at;
  at += 1 + 6;
  // Returns -1 when the packet ends before the level byte, as for anything of 8 bytes or fewer.
  return at < size ? connect[at] : -1;
}

// 0x20 is CONNACK, then the remaining length, the session-present flag 0 and the return code 0
// (accepted).
std::vector<std::uint8_t> ConnackAccepting(int protocolLevel) {
  // MQTT 5's CONNACK carries its properties' length (none) after the reason code.
  if (protocolLevel == 5) return {0x20, 0x03, 0x00, 0x00, 0x00};
  // Any level other than 5, including -1 from a short CONNECT, gets the 3.1.1 form.
  return {0x20, 0x02, 0x00, 0x00};
}

SilentListener::SilentListener() {
  // Nothing ever calls accept: connections wait in the backlog of 16 until the destructor closes
  // the socket.
  fd_ = Listen(port_, 0);
}

SilentListener::~SilentListener() {
  close(fd_);
}

StalledBroker::StalledBroker() {
  listener_ = Listen(port_, SMALL_BUFFER);
  // The destructor's byte on this pipe ends whichever poll Serve is blocked in.
  if (pipe(wake_) != 0) throw std::runtime_error("pipe failed");
  // The thread starts last, so Serve sees the listener and pipe already set.
  thread_ = std::thread([this] { Serve(); });
}

StalledBroker::~StalledBroker() {
  const char stop = 0;
  (void)!write(wake_[1], &stop, 1);
  // connection_ is written by Serve, so it is only read and closed after the join.
  thread_.join();
  if (connection_ >= 0) close(connection_);
  close(listener_);
  close(wake_[0]);
  close(wake_[1]);
}

void StalledBroker::Serve() {
  pollfd accepting[2] = {{listener_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
  // A readable wake pipe wins even when a connection is also waiting; a failed poll also ends the
  // thread.
  if (poll(accepting, 2, -1) <= 0 || accepting[1].revents != 0) return;
  connection_ = accept(listener_, nullptr, nullptr);
  if (connection_ < 0) return;
  pollfd reading[2] = {{connection_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
  if (poll(reading, 2, -1) <= 0 || reading[1].revents != 0) return;
  // The whole CONNECT fits in one read; only its protocol level matters here.
  std::uint8_t connect[512];
  // One read only: a CONNECT split across reads can yield level -1, which gets the 3.1.1 CONNACK.
  const ssize_t size = read(connection_, connect, sizeof connect);
  if (size <= 0) return;
  const std::vector<std::uint8_t> accepted =
      ConnackAccepting(ConnectProtocolLevel(connect, static_cast<std::size_t>(size)));
  if (write(connection_, accepted.data(), accepted.size()) !=
      static_cast<ssize_t>(accepted.size())) {
    return;
  }
  pollfd waiting{wake_[0], POLLIN, 0};
  // Keeps the connection open and unread until the destructor's byte, so the client's writes pile
  // up in the socket buffers.
  poll(&waiting, 1, -1);
}

// Serve reads the setup copied here from its own thread, without the mutex.
ScriptedBroker::ScriptedBroker(ScriptedBrokerSetup setup) : setup_(setup) {
  listener_ = Listen(port_, 0);
  if (pipe(wake_) != 0) throw std::runtime_error("pipe failed");
  thread_ = std::thread([this] { Serve(); });
}

ScriptedBroker::~ScriptedBroker() {
  const char stop = 0;
  (void)!write(wake_[1], &stop, 1);
  // Serve's closing end() closes the current connection before the thread returns, so only the
  // listener and the pipe are left to close.
  thread_.join();
  close(listener_);
  close(wake_[0]);
  close(wake_[1]);
}

std::vector<int> ScriptedBroker::Logins() const {
  std::lock_guard lock(mutex_);
  return logins_;
}

std::vector<std::string> ScriptedBroker::Acknowledged() const {
  std::lock_guard lock(mutex_);
  return acknowledged_;
}

int ScriptedBroker::Ignored() const {
  std::lock_guard lock(mutex_);
  return ignored_;
}

// level and published belong to the current connection and are reset on each accept; connections
// counts accepts over the broker's life.
void ScriptedBroker::Serve() {
  int connection = -1;
  int connections = 0;
  int level = 0;
  int published = 0;
  std::vector<std::uint8_t> buffer;
  // Clearing the buffer keeps half a packet from an old connection from being parsed together with
  // the next one's bytes.
  const auto end = [&] {
    if (connection >= 0) close(connection);
    connection = -1;
    buffer.clear();
  };
  for (;;) {
    pollfd watched[3] = {{wake_[0], POLLIN, 0}, {listener_, POLLIN, 0}, {connection, POLLIN, 0}};
    // With no connection only the pipe and listener are watched; a failed or interrupted poll
    // simply polls again.
    if (poll(watched, connection >= 0 ? 3 : 2, -1) <= 0) continue;
    if (watched[0].revents != 0) break;
    if (watched[1].revents != 0) {
      // A new connection replaces the one before, as a client that reconnects leaves it.
      end();
      // A failed accept leaves connection at -1, yet it still counts toward connections.
      connection = accept(listener_, nullptr, nullptr);
      ++connections;
      level = 0;
      // published counts QoS 1 messages only on the first connection and only when dropFirstAfter
      // is set; -1 turns counting off.
      published = setup_.dropFirstAfter > 0 && connections == 1 ? 0 : -1;
      continue;
    }
    if (connection < 0 || watched[2].revents == 0) continue;
    std::uint8_t chunk[4096];
    const ssize_t size = read(connection, chunk, sizeof chunk);
    if (size <= 0) {
      end();
      continue;
    }
    // Bytes are appended, so a packet may arrive over several reads; Handle consumes only what is
    // complete.
    buffer.insert(buffer.end(), chunk, chunk + size);
    if (!Handle(connection, buffer, level, published)) end();
  }
  end();
}

bool ScriptedBroker::Handle(int connection, std::vector<std::uint8_t>& buffer, int& level,
                            int& published) {
  // A short write counts as failure, like an error.
  const auto send = [connection](std::vector<std::uint8_t> packet) {
    return write(connection, packet.data(), packet.size()) == static_cast<ssize_t>(packet.size());
  };
  for (;;) {
    // The fixed header and its remaining length.
    std::size_t length = 0;
    std::size_t at = 1;
    // Remaining length as 7-bit groups, low group first. Example: 0xC1 0x02 gives 0x41 + (2 << 7)
    // = 321, and the body starts at index 3.
    for (int shift = 0;; shift += 7, ++at) {
      // The header is not all there yet: keep the connection and wait for more bytes.
      if (at >= buffer.size()) return true;
      length |= static_cast<std::size_t>(buffer[at] & 0x7F) << shift;
      if ((buffer[at] & 0x80) == 0) break;
    }
    const std::size_t start = at + 1;
    if (buffer.size() < start + length) return true;
    const std::uint8_t type = buffer[0];
    const std::vector<std::uint8_t> body(
        buffer.begin() + static_cast<std::ptrdiff_t>(start),
        buffer.begin() + static_cast<std::ptrdiff_t>(start + length));
    // The packet is taken off the buffer before it is handled, so a packet that closes the
    // connection is not read again.
    buffer.erase(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(start + length));
    switch (type >> 4) {
      case 1: {  // CONNECT
        // Body bytes 0–1 hold the name's length, 2–5 the name, 6 the level; a shorter body records
        // -1.
        level = body.size() > 6 ? body[6] : -1;
        if (level == 5 && !setup_.speaksMqtt5) {
          // A 3.1.1 CONNACK with return code 1; the refused login is not recorded, and the
          // connection closes either way.
          send({0x20, 0x02, 0x00, 0x01});
          return false;
        }
        std::size_t logins = 0;
        {
          std::lock_guard lock(mutex_);
          // The login count spans connections, so the disconnect below can only hit the very first
          // login taken, and only if it was MQTT 5.
          logins_.push_back(level);
          logins = logins_.size();
        }
        if (!send(ConnackAccepting(level))) return false;
        if (logins == 1 && level == 5 && setup_.disconnectFirstWith != 0) {
          // DISCONNECT (0xE0) with remaining length 1 and the reason code, cut to one byte.
          send({0xE0, 0x01, static_cast<std::uint8_t>(setup_.disconnectFirstWith)});
          return false;
        }
        break;
      }
      case 3: {  // PUBLISH
        // QoS is in bits 1–2 of the first byte, the DUP flag in bit 3; QoS 0 messages are never
        // acknowledged.
        const int qos = (type >> 1) & 3;
        const bool again = (type & 0x08) != 0;
        if (qos == 0 || body.size() < 2) break;
        // Big-endian topic length; the packet id follows the topic. Example: topic "a/b" gives
        // topicLength 3, the id at bytes 5–6 and, for 3.1.1, the payload from byte 7.
        const std::size_t topicLength = (std::size_t{body[0]} << 8) | body[1];
        std::size_t payloadAt = 2 + topicLength + 2;
        if (body.size() < payloadAt) return false;
        const std::uint8_t idHigh = body[2 + topicLength];
        const std::uint8_t idLow = body[3 + topicLength];
        if (level == 5) {
          // The properties' length, then the payload.
          std::size_t properties = 0;
          // MQTT 5 property length in the same 7-bit encoding, read no further than the body's
          // end.
          for (int shift = 0; payloadAt < body.size(); shift += 7) {
            const std::uint8_t byte = body[payloadAt++];
            properties |= static_cast<std::size_t>(byte & 0x7F) << shift;
            if ((byte & 0x80) == 0) break;
          }
          payloadAt += properties;
        }
        // Example with dropFirstAfter 3: the first two messages on the first connection go
        // unanswered and unrecorded, and the third closes it.
        if (published >= 0 && ++published >= setup_.dropFirstAfter) return false;
        if (published >= 0) break;
        if (again && setup_.ignoreResent) {
          std::lock_guard lock(mutex_);
          ++ignored_;
          break;
        }
        {
          std::lock_guard lock(mutex_);
          // Recorded before the PUBACK goes out, so a test that sees the payload may not have the
          // acknowledgement on the wire yet.
          acknowledged_.emplace_back(body.begin() + static_cast<std::ptrdiff_t>(payloadAt),
                                     body.end());
        }
        // PUBACK: 0x40, remaining length 2, the packet id echoed.
        if (!send({0x40, 0x02, idHigh, idLow})) return false;
        break;
      }
      case 8: {  // SUBSCRIBE: every filter granted QoS 1
        if (body.size() < 2) return false;
        // The SUBACK echoes the SUBSCRIBE's packet id from its first two bytes.
        std::vector<std::uint8_t> suback{0x90, 0x00, body[0], body[1]};
        if (level == 5) suback.push_back(0x00);
        suback.push_back(0x01);
        // Remaining length from the bytes after the header: 3 for 3.1.1 (id and one code), 4 for
        // MQTT 5 with its empty property length.
        suback[1] = static_cast<std::uint8_t>(suback.size() - 2);
        if (!send(suback)) return false;
        break;
      }
      case 12:  // PINGREQ
        if (!send({0xD0, 0x00})) return false;
        break;
      case 14:  // DISCONNECT
        // The client's DISCONNECT closes the connection at once, dropping any later bytes in the
        // buffer.
        return false;
      default:
        // Other packets from the client are taken off the buffer and ignored.
        break;
    }
  }
}

}  // namespace windrel::plant::testing
