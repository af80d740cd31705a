/*
 * Starts the log viewer as a child process without a shell and reaps it in the background. The
 * command is WINDREL_VIEWER when it is set and not empty, otherwise xdg-open. posix_spawnp looks
 * the command up on PATH, and the child gets this process's environment.
 */
#include "LogViewer.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

extern char** environ;

namespace windrel {

namespace {

std::string ViewerCommand() {
  const char* configured = std::getenv("WINDREL_VIEWER");
  if (configured != nullptr && configured[0] != '\0') return configured;
  return "xdg-open";
}

}  // namespace

Status StartLogViewer(const std::string& path) {
  const std::string command = ViewerCommand();

  // A worker thread may have signals blocked; the viewer must not inherit that.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none;
  sigemptyset(&none);
  // The empty mask takes effect only because the SETSIGMASK flag is also set.
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);

  std::string argument0 = command;
  std::string argument1 = path;
  // posix_spawnp takes non-const char pointers, so mutable copies of both strings are passed. They
  // live until after the spawn returns.
  char* argv[] = {argument0.data(), argument1.data(), nullptr};
  pid_t child = 0;
  const int error = posix_spawnp(&child, command.c_str(), nullptr, &attributes, argv, environ);
  posix_spawnattr_destroy(&attributes);
  // posix_spawnp returns its error number instead of setting errno, so that number is what is
  // described.
  if (error != 0) {
    return Status::Failure("cannot start the log viewer \"" + command +
                           "\": " + std::strerror(error));
  }
  // Reaping keeps the finished viewer from staying a zombie. The wait is retried only when a
  // signal interrupts it.
  std::thread([child] {
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return Status::Ok();
}

}  // namespace windrel
