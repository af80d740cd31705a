/*
 * Runs the simulator as a child process, with a pipe on its standard input as the control channel
 * and its output sent to a log, then waits up to 10 s for the link path to appear. Command writes
 * newline-ended lines to that pipe; Stop, also run by the destructor, sends SIGTERM, reaps the
 * child and closes the pipe.
 */
#include "SimulatorProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <thread>

namespace windrel::bench {

SimulatorProcess::SimulatorProcess(const std::string& program, std::vector<std::string> arguments,
                                   const std::string& linkPath, const std::string& log)
    : linkPath_(linkPath) {
  // A write after the simulator died must fail, not end the benchmark.
  ::signal(SIGPIPE, SIG_IGN);
  int pipeEnds[2];
  // O_CLOEXEC keeps both ends out of the simulator, except that dup2 gives it the read end as
  // standard input without the flag.
  if (::pipe2(pipeEnds, O_CLOEXEC) != 0) throw std::runtime_error("no pipe for the simulator");
  control_ = pipeEnds[1];

  // The program path becomes argv[0] and --link with its path ends the list; the char pointers
  // stay valid because arguments is not changed again.
  arguments.insert(arguments.begin(), program);
  arguments.push_back("--link");
  arguments.push_back(linkPath);
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);

  // Opened before the fork: between fork and exec only async-signal-safe calls may run.
  const int logFile = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  pid_ = ::fork();
  if (pid_ == 0) {
    // A benchmark killed half-way leaves no simulator behind.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    ::dup2(pipeEnds[0], STDIN_FILENO);
    if (logFile >= 0) {
      ::dup2(logFile, STDOUT_FILENO);
      ::dup2(logFile, STDERR_FILENO);
    }
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  // Saved at once, because the close calls below may change errno before the message is built.
  const int forkError = errno;
  if (logFile >= 0) ::close(logFile);
  ::close(pipeEnds[0]);
  if (pid_ < 0) {
    throw std::runtime_error(program + " did not start: " + std::strerror(forkError));
  }
  // The link appears once the device is open and answering.
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!std::filesystem::exists(linkPath_)) {
    if (std::chrono::steady_clock::now() > limit) {
      // A throwing constructor gets no destructor call, so the child is killed and reaped and the
      // pipe closed here.
      Stop();
      throw std::runtime_error("the simulator made no device; see " + log);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

SimulatorProcess::~SimulatorProcess() {
  Stop();
}

bool SimulatorProcess::Command(std::string_view line) {
  if (control_ < 0) return false;
  std::string text(line);
  text += '\n';
  // A short write counts as failure as well.
  return ::write(control_, text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

void SimulatorProcess::Stop() {
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
  }
  if (control_ >= 0) {
    ::close(control_);
    control_ = -1;
  }
}

}  // namespace windrel::bench
