#include "TtyIo.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

#include "MonotonicDeadline.h"
#include "SerialTiming.h"

namespace windrel {
namespace {

using Clock = std::chrono::steady_clock;

// Waits for the given event until the deadline. Returns the poll revents, 0 on time-out, or -1
// with errno set.
int WaitFor(int fd, short events, Clock::time_point deadline) {
  for (;;) {
    pollfd watched{fd, events, 0};
    const timespec left = TimeLeft(deadline);
    const int ready = ::ppoll(&watched, 1, &left, nullptr);
    if (ready > 0) return watched.revents;
    if (ready == 0) return 0;
    if (errno != EINTR) return -1;
  }
}

IoResult Failure(int error, unsigned bytes) {
  return {IsDeviceGoneError(error) ? IoStatus::Gone : IoStatus::Failed, bytes, error};
}

}  // namespace

bool IsDeviceGoneError(int error) {
  return error == EIO || error == ENODEV || error == ENXIO;
}

IoResult ReadTimed(int fd, unsigned char* buffer, unsigned count, const MessageComplete& complete) {
  const auto total = Clock::now() + READ_TOTAL_MULTIPLIER * count + READ_TOTAL_CONSTANT;
  auto deadline = total;
  unsigned received = 0;
  while (received < count && Clock::now() < deadline) {
    const int events = WaitFor(fd, POLLIN, deadline);
    if (events < 0) return Failure(errno, received);
    if (events == 0) continue;  // the loop condition decides whether time is really up
    if (events & POLLNVAL) return {IoStatus::Gone, received, EBADF};
    if (events & POLLIN) {
      const ssize_t got = ::read(fd, buffer + received, count - received);
      if (got > 0) {
        received += static_cast<unsigned>(got);
        if (complete && complete(buffer, received)) break;
        deadline = std::min(total, Clock::now() + READ_INTERVAL_TIMEOUT);
        continue;
      }
      // A tty that poll() called readable and that then reads nothing has been hung up.
      if (got == 0) return {IoStatus::Gone, received, 0};
      if (errno == EAGAIN || errno == EINTR) continue;
      return Failure(errno, received);
    }
    if (events & (POLLHUP | POLLERR)) return {IoStatus::Gone, received, 0};
  }
  return {IoStatus::Ok, received, 0};
}

IoResult WriteTimed(int fd, const unsigned char* buffer, unsigned count) {
  const auto deadline = Clock::now() + WRITE_TOTAL_MULTIPLIER * count + WRITE_TOTAL_CONSTANT;
  unsigned sent = 0;
  while (sent < count) {
    const ssize_t put = ::write(fd, buffer + sent, count - sent);
    if (put > 0) {
      sent += static_cast<unsigned>(put);
      continue;
    }
    if (put < 0 && errno != EAGAIN && errno != EINTR) return Failure(errno, sent);
    if (put < 0 && errno == EINTR) continue;
    // The output queue is full, e.g. because flow control holds the line: wait for room.
    const int events = WaitFor(fd, POLLOUT, deadline);
    if (events < 0) return Failure(errno, sent);
    if (events == 0) return {IoStatus::TimedOut, sent, ETIMEDOUT};
    if (events & POLLNVAL) return {IoStatus::Gone, sent, EBADF};
    if ((events & (POLLHUP | POLLERR)) && !(events & POLLOUT)) return {IoStatus::Gone, sent, 0};
  }
  return {IoStatus::Ok, sent, 0};
}

void DiscardPendingInput(int fd) {
  ::tcflush(fd, TCIFLUSH);
  // Bytes still on their way from the driver's receive buffer into the line discipline can
  // escape the flush; read whatever is readable now. Bounded, so that a line that never falls
  // silent cannot keep us here.
  unsigned char scratch[256];
  for (int round = 0; round < 16 && ::read(fd, scratch, sizeof scratch) > 0; ++round) {
  }
}

bool DrainOutput(int fd) {
  int queued = 0;
  if (::ioctl(fd, TIOCOUTQ, &queued) != 0) return false;
  const auto deadline = Clock::now() + WRITE_TOTAL_MULTIPLIER * queued + WRITE_TOTAL_CONSTANT;
  while (queued > 0) {
    const auto now = Clock::now();
    if (now >= deadline) return false;
    // Sleep as long as the queued characters need on the line, then look again.
    const auto onLine = std::chrono::microseconds(1'000'000ULL * BITS_PER_CHARACTER *
                                                  static_cast<unsigned>(queued) / LINE_BAUD);
    std::this_thread::sleep_for(std::min<Clock::duration>(
        std::max<Clock::duration>(onLine, std::chrono::milliseconds(1)), deadline - now));
    if (::ioctl(fd, TIOCOUTQ, &queued) != 0) return false;
  }
  return true;
}

unsigned PendingInput(int fd) {
  int waiting = 0;
  if (::ioctl(fd, FIONREAD, &waiting) != 0 || waiting < 0) return 0;
  return static_cast<unsigned>(waiting);
}

}  // namespace windrel
