#include "SimulatorProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace windrel::bench {

SimulatorProcess::SimulatorProcess(const std::string& program, std::vector<std::string> arguments,
                                   const std::string& linkPath, const std::string& log)
    : linkPath_(linkPath) {
  // A write after the simulator died must fail, not end the benchmark.
  ::signal(SIGPIPE, SIG_IGN);
  int pipeEnds[2];
  if (::pipe2(pipeEnds, O_CLOEXEC) != 0) throw std::runtime_error("no pipe for the simulator");
  control_ = pipeEnds[1];

  arguments.insert(arguments.begin(), program);
  arguments.push_back("--link");
  arguments.push_back(linkPath);
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[0], STDIN_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(),
                                   O_WRONLY | O_CREAT | O_APPEND, 0600);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  const int spawned =
      ::posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeEnds[0]);
  if (spawned != 0) {
    pid_ = -1;
    throw std::runtime_error(program + " did not start: " + std::strerror(spawned));
  }
  // The link appears once the device is open and answering.
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!std::filesystem::exists(linkPath_)) {
    if (std::chrono::steady_clock::now() > limit) {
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
