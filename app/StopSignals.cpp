/*
 * Turns SIGTERM and SIGINT into StopRequested. The handler writes the signal's number as one byte
 * into a non-blocking socket pair, and a notifier on the other end reads the bytes in the event
 * loop.
 */
#include "StopSignals.h"

#include <sys/socket.h>
#include <unistd.h>

#include <csignal>

namespace windrel {

namespace {

int g_pipe[2] = {-1, -1};

void OnStopSignal(int signal) {
  const unsigned char number = static_cast<unsigned char>(signal);
  // Only async-signal-safe work here; a full pipe drops repeats, which change nothing.
  [[maybe_unused]] const ssize_t written = ::write(g_pipe[0], &number, 1);
}

}  // namespace

StopSignals::StopSignals(QObject* parent) : QObject(parent) {
  // When the pair cannot be made, no handler is installed and both signals keep their default
  // action.
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_pipe) != 0) return;
  notifier_ = std::make_unique<QSocketNotifier>(g_pipe[1], QSocketNotifier::Read);
  connect(notifier_.get(), &QSocketNotifier::activated, this, [this] {
    unsigned char number = 0;
    while (::read(g_pipe[1], &number, 1) == 1) emit StopRequested(number);
  });
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGTERM, &action, nullptr);
  ::sigaction(SIGINT, &action, nullptr);
}

StopSignals::~StopSignals() {
  // The default actions return before the sockets close, so the handler never writes to a closed
  // descriptor.
  std::signal(SIGTERM, SIG_DFL);
  std::signal(SIGINT, SIG_DFL);
  notifier_.reset();
  for (int& fd : g_pipe) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
}

}  // namespace windrel
