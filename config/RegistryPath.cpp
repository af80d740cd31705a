#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "RegistryStore.h"

namespace windrel {

namespace {

constexpr const char* MACHINE_FOLDER = "/var/lib/krm-windrel";
constexpr const char* FILE_NAME = "/registry.db";

std::string HomeFolder() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  if (const passwd* user = ::getpwuid(::getuid()); user && user->pw_dir) return user->pw_dir;
  return "/tmp";
}

}  // namespace

std::string RegistryStore::DefaultPath() {
  if (const char* env = std::getenv("WINDREL_REGISTRY"); env && *env) return env;
  // The machine-wide folder counts as writable when it is, or when it can still be made.
  if (::access(MACHINE_FOLDER, W_OK) == 0 || (errno == ENOENT && ::access("/var/lib", W_OK) == 0)) {
    return std::string(MACHINE_FOLDER) + FILE_NAME;
  }
  std::string state;
  // The XDG rules ignore a relative XDG_STATE_HOME.
  if (const char* xdg = std::getenv("XDG_STATE_HOME"); xdg && xdg[0] == '/') {
    state = xdg;
  } else {
    state = HomeFolder() + "/.local/state";
  }
  return state + "/krm-windrel" + FILE_NAME;
}

}  // namespace windrel
