/*
 * Runs helper programs for the end-to-end tests: RunToEnd starts a program with an empty stdin,
 * collects its stdout and stderr until both close, and returns them with its exit code, while
 * ChildProcess keeps a program running and talks to it line by line over its stdin and stdout.
 * Both go through Spawn, which starts the program from an environment built by MergedEnvironment
 * and hands it pipe ends as its standard descriptors. Both finish through Reap, which gives the
 * child CHILD_PATIENCE before killing it. Each ChildProcess owns its child's pid and its two pipe
 * ends until Stop or the destructor releases them.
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

extern char** environ;

namespace windrel::e2e {

namespace {

using Clock = std::chrono::steady_clock;

// Copies the test process's environment minus every variable that extra sets, then appends extra;
// with HOME=/a inherited and extra {"HOME=/b"}, only HOME=/b is kept. An entry without '=' is
// compared whole, as its own name.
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

// The pointers point into strings, so the strings must stay alive and unchanged while the array is
// used; the trailing nullptr ends the array as exec-style calls require.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Spawns argv with the given descriptors as its stdin, stdout and stderr (-1: inherit).
pid_t Spawn(std::vector<std::string> argv, std::vector<std::string> environment, int in, int out,
            int err) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (in >= 0) posix_spawn_file_actions_adddup2(&actions, in, STDIN_FILENO);
  if (out >= 0) posix_spawn_file_actions_adddup2(&actions, out, STDOUT_FILENO);
  if (err >= 0) posix_spawn_file_actions_adddup2(&actions, err, STDERR_FILENO);
  std::vector<char*> args = Pointers(argv);
  std::vector<char*> env = Pointers(environment);
  pid_t pid = -1;
  // args[0] is taken as a path, not searched in PATH. dup2 leaves the new descriptors 0, 1 and 2
  // without close-on-exec, so they survive into the child while every other end of the O_CLOEXEC
  // pipes closes at exec.
  if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), env.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// Waits for the child within CHILD_PATIENCE, killing it after that.
int Reap(pid_t pid) {
  const auto deadline = Clock::now() + CHILD_PATIENCE;
  int status = 0;
  for (;;) {
    // With WNOHANG, waitpid returns 0 while the child runs and a negative value on error, for
    // example when the pid was already reaped.
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (done < 0) return -1;
    if (Clock::now() > deadline) {
      kill(pid, SIGKILL);
      // The blocking wait collects the killed child so it does not stay a zombie.
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds{5});
  }
  // A child ended by a signal gives -1, the same as a timeout or a failed wait.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

RunResult RunToEnd(const std::vector<std::string>& argv,
                   const std::vector<std::string>& environment) {
  RunResult result;
  int out[2], err[2], in[2];
  if (pipe2(out, O_CLOEXEC) != 0) return result;
  if (pipe2(err, O_CLOEXEC) != 0 || pipe2(in, O_CLOEXEC) != 0) return result;
  const pid_t pid = Spawn(argv, MergedEnvironment(environment), in[0], out[1], err[1]);
  // Closing the write end of the stdin pipe gives the child end of file at once; closing the
  // parent's copies of the child's ends lets the reads below see end of file once the child exits.
  for (int fd : {in[0], in[1], out[1], err[1]}) close(fd);  // the child reads an empty stdin
  if (pid < 0) {
    close(out[0]);
    close(err[0]);
    result.err = "cannot start " + argv[0];
    return result;
  }
  const auto deadline = Clock::now() + CHILD_PATIENCE;
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  int open = 2;
  // Polling both pipes together keeps either one from filling up and blocking the child while the
  // other is read.
  while (open > 0 && Clock::now() < deadline) {
    if (poll(fds, 2, 100) <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        (i == 0 ? result.out : result.err).append(buffer, static_cast<std::size_t>(n));
      } else {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
  }
  for (const pollfd& fd : fds) {
    if (fd.fd >= 0) close(fd.fd);
  }
  // Reap runs with a fresh CHILD_PATIENCE, so a child that kept its pipes open past the first
  // deadline is killed there.
  result.exitCode = Reap(pid);
  return result;
}

ChildProcess::~ChildProcess() {
  // After an earlier Stop, this only finds pid_ and both descriptors already at -1.
  Stop(SIGKILL);
}

bool ChildProcess::Start(const std::vector<std::string>& argv, std::string* error) {
  // A child that died must fail WriteLine, not end the test program.
  signal(SIGPIPE, SIG_IGN);
  int in[2], out[2];
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) {
    *error = std::string("pipe: ") + std::strerror(errno);
    return false;
  }
  // Stderr is inherited rather than piped, so only stdout reaches ReadLine.
  pid_ = Spawn(argv, MergedEnvironment({}), in[0], out[1], -1);
  close(in[0]);
  close(out[1]);
  in_ = in[1];
  out_ = out[0];
  if (pid_ < 0) {
    *error = "cannot start " + argv[0];
    // Stop closes the parent's pipe ends, which were stored above.
    Stop(SIGKILL);
    return false;
  }
  return true;
}

std::optional<std::string> ChildProcess::ReadLine() {
  const auto deadline = Clock::now() + CHILD_PATIENCE;
  for (;;) {
    const std::size_t newline = pending_.find('\n');
    if (newline != std::string::npos) {
      std::string line = pending_.substr(0, newline);
      pending_.erase(0, newline + 1);
      return line;
    }
    // The deadline counts from the start of this call; on a timeout, end of file or error, a
    // partial line stays in pending_.
    if (out_ < 0 || Clock::now() > deadline) return std::nullopt;
    pollfd fd{out_, POLLIN, 0};
    if (poll(&fd, 1, 100) <= 0) continue;
    char buffer[512];
    const ssize_t n = read(out_, buffer, sizeof buffer);
    if (n <= 0) return std::nullopt;
    pending_.append(buffer, static_cast<std::size_t>(n));
  }
}

bool ChildProcess::WriteLine(const std::string& line) {
  const std::string text = line + "\n";
  // A short write counts as failure. With SIGPIPE ignored, writing to a child that has exited
  // fails with EPIPE instead.
  return in_ >= 0 && write(in_, text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

int ChildProcess::Stop(int signal) {
  int code = -1;
  if (pid_ > 0) {
    kill(pid_, signal);
    // Reap kills the child with SIGKILL if it has not exited within CHILD_PATIENCE of this signal.
    code = Reap(pid_);
  }
  pid_ = -1;
  if (in_ >= 0) close(in_);
  if (out_ >= 0) close(out_);
  in_ = out_ = -1;
  return code;
}

}  // namespace windrel::e2e
