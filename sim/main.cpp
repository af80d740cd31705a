// windrel-drive-sim: a drive on a pseudo-terminal for commissioning, training and tests.
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "ControlChannel.h"
#include "SimCommandLine.h"

namespace {

// Every PrintLine goes through this lock, so lines from the device callback and from the serve
// loop do not interleave.
std::mutex outputLock;

void PrintLine(std::FILE* stream, const std::string& line) {
  std::lock_guard<std::mutex> lock(outputLock);
  std::fprintf(stream, "%s\n", line.c_str());
  std::fflush(stream);
}

// Serves until a signal, "quit" or a broken wait; returns the exit status.
int Serve(windrel::sim::DriveSimulator& simulator, int signals, bool control) {
  // Holds the bytes after the last newline until the rest of that command line arrives.
  std::string pending;
  bool readStdin = control;
  for (;;) {
    pollfd fds[2] = {{signals, POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
    // Once standard input has ended, only the signal descriptor is polled; a timeout of -1 waits
    // with no limit.
    if (poll(fds, readStdin ? 2 : 1, -1) < 0) {
      if (errno == EINTR) continue;
      PrintLine(stderr, std::string("windrel-drive-sim: poll failed: ") + std::strerror(errno));
      return 1;
    }
    // A readable signal ends serving with status 0, and it is checked before any input that is
    // ready at the same time.
    if ((fds[0].revents & POLLIN) != 0) return 0;
    // revents can hold POLLHUP or POLLERR without POLLIN; the read below then returns 0 or fails,
    // which ends input.
    if (!readStdin || fds[1].revents == 0) continue;

    char buffer[512];
    const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
    // End of file and any failed read other than an interrupt both stop input in the same way.
    if (n <= 0) {
      if (n < 0 && errno == EINTR) continue;
      readStdin = false;  // end of commands; keep serving the line
      continue;
    }
    pending.append(buffer, static_cast<std::size_t>(n));
    std::size_t newline;
    // Only complete lines are run, in the order they arrived.
    while ((newline = pending.find('\n')) != std::string::npos) {
      const std::string line = pending.substr(0, newline);
      pending.erase(0, newline + 1);
      const windrel::sim::ControlResult result = RunControlCommand(simulator, line);
      if (!result.text.empty()) PrintLine(result.ok ? stdout : stderr, result.text);
      // quit returns at once, so any lines still in pending are not run.
      if (result.quit) return 0;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"windrel-drive-sim: a drive answering the parameter protocol on a pseudo-terminal"};
  windrel::sim::SimulatorSetup setup;
  AddSimulatorOptions(app, setup);
  // On help or a parse error this macro returns from main with CLI11's exit code.
  CLI11_PARSE(app, argc, argv);

  std::string error;
  if (!FinishOptions(setup, &error)) {
    PrintLine(stderr, "windrel-drive-sim: " + error);
    return 2;
  }
  setup.options.onDeviceBack = [](const std::string& device) { PrintLine(stdout, device); };

  // Blocked before the simulator's thread starts, so that only the signal descriptor sees them.
  sigset_t mask;
  sigemptyset(&mask);
  sigaddset(&mask, SIGINT);
  sigaddset(&mask, SIGTERM);
  // Threads started later inherit this mask.
  pthread_sigmask(SIG_BLOCK, &mask, nullptr);
  // Writes to a closed pipe then fail with EPIPE instead of ending the process.
  signal(SIGPIPE, SIG_IGN);
  const int signals = signalfd(-1, &mask, SFD_CLOEXEC);
  if (signals < 0) {
    PrintLine(stderr,
              std::string("windrel-drive-sim: cannot watch signals: ") + std::strerror(errno));
    return 1;
  }

  windrel::sim::DriveSimulator simulator(setup.options);
  if (!ApplyTableSetup(setup, simulator, &error)) {
    PrintLine(stderr, "windrel-drive-sim: " + error);
    return 2;
  }
  if (!simulator.Start(&error)) {
    PrintLine(stderr, "windrel-drive-sim: " + error);
    return 1;
  }
  PrintLine(stdout, simulator.DevicePath());

  // Standard input is read as commands when control is set or when it is not a terminal, as with a
  // pipe or a file.
  const int status = Serve(simulator, signals, setup.control || isatty(STDIN_FILENO) == 0);
  // Stop runs for every status that Serve returns, before the signal descriptor is closed.
  simulator.Stop();
  close(signals);
  return status;
}
