#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "LineSettings.h"
#include "TtyIo.h"

namespace windrel {
namespace {

TtyOpenResult Refuse(int fd, std::string reason) {
  if (fd >= 0) ::close(fd);
  return {-1, std::move(reason)};
}

}  // namespace

TtyOpenResult OpenTty(const std::string& path) {
  // Non-blocking, so that neither a missing carrier nor a stopped line can block the open or any
  // transfer; every wait goes through poll() with the time left.
  const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return Refuse(-1, "cannot open " + path + ": " + std::strerror(errno));

  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    return Refuse(fd, "cannot open " + path + ": " +
                          (error == EWOULDBLOCK ? std::string("port is in use by another program")
                                                : std::strerror(error)));
  }
  // Keeps out programs that do not honour the lock (root is not kept out by this).
  if (::ioctl(fd, TIOCEXCL) != 0) {
    return Refuse(fd, "cannot take " + path + " for exclusive use: " + std::strerror(errno));
  }

  termios found{};
  if (::tcgetattr(fd, &found) != 0) {
    return Refuse(fd, "cannot read the line settings of " + path + ": " + std::strerror(errno));
  }
  const termios wanted = MakeLineSettings(found);
  if (::tcsetattr(fd, TCSANOW, &wanted) != 0) {
    return Refuse(fd, "cannot set the line settings of " + path + ": " + std::strerror(errno));
  }
  return {fd, {}};
}

}  // namespace windrel
