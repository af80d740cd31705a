/*
 * Creates and tears down the pseudo-terminal the station talks through, and keeps symbolic links
 * pointing at its device. Open builds it in a fixed order: master, grant and unlock, slave name,
 * raw mode, the simulator's own slave descriptor, an inotify watch for closes of the device, and a
 * non-blocking master. Any failure fills `error` and closes everything opened so far. Close resets
 * every descriptor to -1, so it can run twice and Open can reuse the object.
 */
#include "PseudoTerminal.h"

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace windrel::sim {

namespace {
// Must run right after the failing call, before anything else can change errno.
std::string Reason(const char* what) {
  return std::string(what) + ": " + std::strerror(errno);
}
}  // namespace

bool PseudoTerminal::Open(std::string* error) {
  // Releases the descriptors of a previous Open, so reopening gives a fresh device and possibly a
  // new path.
  Close();
  master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0) {
    *error = Reason("cannot open a pseudo-terminal");
    return false;
  }
  char name[PATH_MAX];
  if (grantpt(master_) != 0 || unlockpt(master_) != 0 ||
      ptsname_r(master_, name, sizeof name) != 0) {
    *error = Reason("cannot prepare the pseudo-terminal");
    Close();
    return false;
  }
  slavePath_ = name;
  // Raw both ways: no echo of the replies back to the simulator, no line editing, no
  // translation of the bytes the station sends.
  termios settings{};
  if (tcgetattr(master_, &settings) != 0) {
    *error = Reason("cannot read the pseudo-terminal settings");
    Close();
    return false;
  }
  cfmakeraw(&settings);
  if (tcsetattr(master_, TCSANOW, &settings) != 0) {
    *error = Reason("cannot set the pseudo-terminal to raw mode");
    Close();
    return false;
  }
  slave_ = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slave_ < 0) {
    *error = Reason("cannot open the pseudo-terminal's device");
    Close();
    return false;
  }
  closings_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  // IN_CLOSE covers closes both with and without writing, so any station's close of the device is
  // reported.
  if (closings_ < 0 || inotify_add_watch(closings_, name, IN_CLOSE) < 0) {
    *error = Reason("cannot watch the pseudo-terminal's device");
    Close();
    return false;
  }
  const int flags = fcntl(master_, F_GETFL);
  if (flags < 0 || fcntl(master_, F_SETFL, flags | O_NONBLOCK) != 0) {
    *error = Reason("cannot make the pseudo-terminal non-blocking");
    Close();
    return false;
  }
  return true;
}

void PseudoTerminal::ReleaseStationClaim() {
  char events[4096];
  // Reads until the non-blocking inotify descriptor has nothing left, so these close events no
  // longer keep Closings() readable; then TIOCNXCL clears exclusive mode on the device.
  while (::read(closings_, events, sizeof events) > 0) {
  }
  ::ioctl(slave_, TIOCNXCL);
}

void PseudoTerminal::Close() {
  // The watch is closed first, so closing slave_ below adds no close event.
  if (closings_ >= 0) ::close(closings_);
  closings_ = -1;
  if (slave_ >= 0) ::close(slave_);
  if (master_ >= 0) ::close(master_);
  slave_ = -1;
  master_ = -1;
  slavePath_.clear();
}

bool PointLinkAt(const std::string& link, const std::string& target, std::string* error) {
  struct stat st {};
  if (lstat(link.c_str(), &st) == 0 && !S_ISLNK(st.st_mode)) {
    *error = "refusing to replace " + link + ": it exists and is not a symbolic link";
    return false;
  }
  // The pid and a per-process counter give each call its own temporary name, within this process
  // and across processes.
  static std::atomic<unsigned> serial{0};
  const std::string temporary =
      link + ".tmp." + std::to_string(getpid()) + "." + std::to_string(serial.fetch_add(1));
  if (symlink(target.c_str(), temporary.c_str()) != 0) {
    *error = Reason(("cannot create the link " + temporary).c_str());
    return false;
  }
  // rename replaces an existing link in one step on the same filesystem; the temporary sits beside
  // the link, so it shares that filesystem.
  if (rename(temporary.c_str(), link.c_str()) != 0) {
    *error = Reason(("cannot move the link to " + link).c_str());
    unlink(temporary.c_str());
    return false;
  }
  return true;
}

void RemoveLinkTo(const std::string& link, const std::string& target) {
  char points[PATH_MAX];
  // A missing link or a path that is not a symbolic link makes readlink fail, and nothing is
  // removed; the result is not null-terminated, so it is taken by length n.
  const ssize_t n = readlink(link.c_str(), points, sizeof points - 1);
  if (n < 0) return;
  if (std::string(points, static_cast<std::size_t>(n)) == target) unlink(link.c_str());
}

}  // namespace windrel::sim
