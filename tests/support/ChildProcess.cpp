/*
 * Runs the project's programs as child processes for tests, with every wait bounded by
 * CHILD_PATIENCE. RunToEnd makes three pipes, spawns the child with its ends of them, and lets
 * Exchange feed stdin while it drains stdout and stderr through poll; Reap then collects the exit
 * status, killing the child if it lingers. ChildProcess keeps a pid and the parent's two pipe ends
 * open across calls: ReadLine buffers partial output in pending_, WriteLine writes without
 * blocking, and Stop signals, reaps and closes. SIGPIPE is ignored in this process before either
 * kind of start.
 */
#include "ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

// The process environment read by MergedEnvironment; it is not declared by the included headers.
extern char** environ;

namespace windrel::testing {

namespace {

using Clock = std::chrono::steady_clock;

// A child that died must fail a write to its stdin, not end the test program.
void IgnoreBrokenPipes() {
  signal(SIGPIPE, SIG_IGN);
}

void CloseIfOpen(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

// Keeps each entry of this process whose name no `extra` entry starts with, then appends all of
// `extra`. With environ {"HOME=/h", "TERM=x"} and extra {"HOME=/t"}, the result is {"TERM=x",
// "HOME=/t"}.
std::vector<std::string> MergedEnvironment(const std::vector<std::string>& extra) {
  std::vector<std::string> merged;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    bool overridden = false;
    for (const std::string& x : extra) overridden |= x.rfind(name + "=", 0) == 0;
    if (!overridden) merged.push_back(entry);
  }
  merged.insert(merged.end(), extra.begin(), extra.end());
  return merged;
}

// The pointers aim into the strings' own buffers, so they stay valid only while `strings` lives
// unchanged; the trailing null ends the list as argv and envp require.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

struct SpawnSetup {
  std::vector<std::string> environment;
  std::filesystem::path workingDirectory;  // empty: this process's
  int in = -1;                             // descriptors for stdin, stdout, stderr; -1: inherit
  int out = -1;
  int err = -1;
};

// The child starts with SIGPIPE at its default, as it would from a shell, although this process
// ignores it. Returns the pid, or -1 with `error` set.
pid_t Spawn(std::vector<std::string> argv, SpawnSetup setup, std::string* error) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Each pipe end is O_CLOEXEC, but the dup2 copy on 0, 1 or 2 does not carry that flag, so only
  // these copies survive the exec.
  if (setup.in >= 0) posix_spawn_file_actions_adddup2(&actions, setup.in, STDIN_FILENO);
  if (setup.out >= 0) posix_spawn_file_actions_adddup2(&actions, setup.out, STDOUT_FILENO);
  if (setup.err >= 0) posix_spawn_file_actions_adddup2(&actions, setup.err, STDERR_FILENO);
  if (!setup.workingDirectory.empty()) {
    posix_spawn_file_actions_addchdir_np(&actions, setup.workingDirectory.c_str());
  }
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  std::vector<char*> args = Pointers(argv);
  std::vector<char*> env = Pointers(setup.environment);
  pid_t pid = -1;
  // posix_spawn does not search PATH, so argv[0] must name the file. It returns an error number
  // instead of setting errno, which is why `failed` goes to strerror.
  const int failed = posix_spawn(&pid, args[0], &actions, &attributes, args.data(), env.data());
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) {
    *error = "cannot start " + argv[0] + ": " + std::strerror(failed);
    return -1;
  }
  return pid;
}

// Waits for the child within CHILD_PATIENCE, killing it after that.
int Reap(pid_t pid) {
  // Polls every 5 ms with WNOHANG. It returns -1 for a waitpid error, a time-out or a death by
  // signal. On time-out the blocking waitpid after SIGKILL still collects the child.
  const auto deadline = Clock::now() + CHILD_PATIENCE;
  int status = 0;
  for (;;) {
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    // done == 0 means still running; EINTR is just tried again.
    if (done < 0 && errno != EINTR) return -1;
    if (Clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds{5});
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Feeds `input` to the child and collects its stdout and stderr until both end or the deadline
// passes; false on time-out.
bool Exchange(int& in, int& out, int& err, const std::string& input, RunResult& result) {
  std::size_t written = 0;
  // With no input the child sees end of file on its stdin at once. Because `in` is then -1, poll
  // skips fds[2].
  if (input.empty()) CloseIfOpen(in);
  // Non-blocking writes return a partial count once the pipe is full. Otherwise this loop would
  // hang while the child blocks writing output that nobody reads.
  if (in >= 0) fcntl(in, F_SETFL, fcntl(in, F_GETFL) | O_NONBLOCK);
  const auto deadline = Clock::now() + CHILD_PATIENCE;
  pollfd fds[3] = {{out, POLLIN, 0}, {err, POLLIN, 0}, {in, POLLOUT, 0}};
  std::string* sinks[2] = {&result.out, &result.err};
  // Only the two output streams decide the end; a stdin still open is closed later by RunToEnd.
  while (fds[0].fd >= 0 || fds[1].fd >= 0) {
    if (Clock::now() > deadline) return false;
    // The 100 ms poll time-out lets the deadline be checked again even when the child is silent.
    if (poll(fds, 3, 100) <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        // Closes through the caller's variable, so RunToEnd's later CloseIfOpen finds -1 and does
        // not close the descriptor a second time.
        CloseIfOpen(i == 0 ? out : err);
        fds[i].fd = -1;
      }
    }
    if (fds[2].fd >= 0 && fds[2].revents != 0) {
      const ssize_t n = write(in, input.data() + written, input.size() - written);
      if (n > 0) written += static_cast<std::size_t>(n);
      // Done, or the child closed its stdin: either way it gets no more.
      if (written == input.size() || (n < 0 && errno != EAGAIN && errno != EINTR)) {
        CloseIfOpen(in);
        fds[2].fd = -1;
      }
    }
  }
  return true;
}

}  // namespace

RunResult RunToEnd(const std::vector<std::string>& argv, const RunOptions& options) {
  IgnoreBrokenPipes();
  RunResult result;
  int in[2] = {-1, -1}, out[2] = {-1, -1}, err[2] = {-1, -1};
  // Close-on-exec keeps any child from inheriting the parent's ends of the pipes.
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
    result.err = std::string("pipe: ") + std::strerror(errno);
    // The -1 initial values let this close only the pipes that were made.
    for (int* fd : {&in[0], &in[1], &out[0], &out[1], &err[0], &err[1]}) CloseIfOpen(*fd);
    return result;
  }
  const pid_t pid = Spawn(
      argv,
      {MergedEnvironment(options.environment), options.workingDirectory, in[0], out[1], err[1]},
      &result.err);
  // The parent must drop the child's ends. Otherwise its own copies of the out and err write ends
  // would keep those pipes open, and Exchange would never see them end.
  for (int* fd : {&in[0], &out[1], &err[1]}) CloseIfOpen(*fd);
  if (pid < 0) {
    for (int* fd : {&in[1], &out[0], &err[0]}) CloseIfOpen(*fd);
    return result;
  }
  const bool ended = Exchange(in[1], out[0], err[0], options.input, result);
  for (int* fd : {&in[1], &out[0], &err[0]}) CloseIfOpen(*fd);
  if (!ended) kill(pid, SIGKILL);
  const int code = Reap(pid);
  // A run that timed out reports -1 even though Reap may have found a status.
  result.exitCode = ended ? code : -1;
  return result;
}

std::string WindrelctlPath() {
  return std::string(WINDREL_BINARY_DIR) + "/tools/windrelctl";
}

RunResult RunWindrelctl(const std::vector<std::string>& args, const RunOptions& options) {
  std::vector<std::string> argv{WindrelctlPath()};
  argv.insert(argv.end(), args.begin(), args.end());
  return RunToEnd(argv, options);
}

ChildProcess::~ChildProcess() {
  Stop(SIGKILL);
}

bool ChildProcess::Start(const std::vector<std::string>& argv, std::string* error) {
  IgnoreBrokenPipes();
  int in[2], out[2];
  if (pipe2(in, O_CLOEXEC) != 0) {
    *error = std::string("pipe: ") + std::strerror(errno);
    return false;
  }
  if (pipe2(out, O_CLOEXEC) != 0) {
    *error = std::string("pipe: ") + std::strerror(errno);
    close(in[0]);
    close(in[1]);
    return false;
  }
  // An empty extra list gives the child exactly this process's environment; -1 for err leaves
  // stderr inherited.
  pid_ = Spawn(argv, {MergedEnvironment({}), {}, in[0], out[1], -1}, error);
  close(in[0]);
  close(out[1]);
  // The ends are stored before the pid check so that Stop closes them on failure.
  in_ = in[1];
  out_ = out[0];
  // Writes wait in WriteLine within CHILD_PATIENCE, never in the kernel.
  fcntl(in_, F_SETFL, fcntl(in_, F_GETFL) | O_NONBLOCK);
  if (pid_ < 0) {
    Stop(SIGKILL);
    return false;
  }
  return true;
}

// A line already buffered is returned before any read, so lines are still delivered after the
// child has ended. Text after the last newline is never returned.
std::optional<std::string> ChildProcess::ReadLine() {
  const auto deadline = Clock::now() + CHILD_PATIENCE;
  for (;;) {
    const std::size_t newline = pending_.find('\n');
    if (newline != std::string::npos) {
      std::string line = pending_.substr(0, newline);
      pending_.erase(0, newline + 1);
      return line;
    }
    if (out_ < 0 || Clock::now() > deadline) return std::nullopt;
    pollfd fd{out_, POLLIN, 0};
    if (poll(&fd, 1, 100) <= 0) continue;
    char buffer[512];
    const ssize_t n = read(out_, buffer, sizeof buffer);
    if (n <= 0) return std::nullopt;
    pending_.append(buffer, static_cast<std::size_t>(n));
  }
}

// When in_ is closed the loop does not run, and the false result comes from written (0) being
// short of text.size().
bool ChildProcess::WriteLine(const std::string& line) {
  const std::string text = line + "\n";
  const auto deadline = Clock::now() + CHILD_PATIENCE;
  std::size_t written = 0;
  while (in_ >= 0 && written < text.size()) {
    if (Clock::now() > deadline) return false;
    pollfd fd{in_, POLLOUT, 0};
    if (poll(&fd, 1, 100) <= 0) continue;
    const ssize_t n = write(in_, text.data() + written, text.size() - written);
    if (n > 0) {
      written += static_cast<std::size_t>(n);
    } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
      return false;
    }
  }
  return written == text.size();
}

void ChildProcess::Signal(int signal) {
  if (pid_ > 0) kill(pid_, signal);
}

// Can be called again: with pid_ at -1 it only closes what is still open and returns -1. If the
// child ignores `signal`, Reap kills it after CHILD_PATIENCE.
int ChildProcess::Stop(int signal) {
  int code = -1;
  if (pid_ > 0) {
    kill(pid_, signal);
    code = Reap(pid_);
  }
  pid_ = -1;
  CloseIfOpen(in_);
  CloseIfOpen(out_);
  return code;
}

}  // namespace windrel::testing
