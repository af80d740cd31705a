// Programs of the project run as child processes: a one-shot run that collects the output,
// and a long-running child that is talked to through its stdin and stdout.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace windrel::testing {

// Bounds every wait on a child, so that a hanging program fails its test instead of hanging it.
inline constexpr std::chrono::milliseconds CHILD_PATIENCE{30000};

struct RunResult {
  int exitCode = -1;  // -1 when the child was killed, could not start or did not end in time
  std::string out;
  std::string err;
};

// The empty braces let a designated initializer leave members out without a warning.
struct RunOptions {
  std::vector<std::string> environment{};    // "NAME=value", added to this process's environment
  std::string input{};                       // the child's whole stdin
  std::filesystem::path workingDirectory{};  // empty: this process's
};

// Runs argv to its end, or kills it after CHILD_PATIENCE.
RunResult RunToEnd(const std::vector<std::string>& argv, const RunOptions& options = {});

// The project's command-line tool in this build, and a run of it with `args`.
std::string WindrelctlPath();
RunResult RunWindrelctl(const std::vector<std::string>& args, const RunOptions& options = {});

class ChildProcess {
 public:
  ChildProcess() = default;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess();

  // Starts argv with pipes on its stdin and stdout; its stderr is this process's.
  bool Start(const std::vector<std::string>& argv, std::string* error);
  // The next line of its stdout without the newline; nothing at its end or on time-out.
  std::optional<std::string> ReadLine();
  bool WriteLine(const std::string& line);
  // Sends `signal` and waits for the end; the exit code, or -1 when it did not exit normally.
  int Stop(int signal);
  // Sends `signal` and returns at once (SIGSTOP freezes the child, which Stop still ends).
  void Signal(int signal);
  bool Running() const { return pid_ > 0; }

 private:
  pid_t pid_ = -1;
  int in_ = -1;
  int out_ = -1;
  std::string pending_;
};

}  // namespace windrel::testing
