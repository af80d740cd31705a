#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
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

// Unix98 pseudo-terminal slaves use the eight majors from 136.
bool IsPseudoTerminal(int fd) {
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISCHR(status.st_mode)) return false;
  const unsigned type = major(status.st_rdev);
  return type >= 136 && type < 144;
}

// A pseudo-terminal has no character size or parity and always reports 8 bits without parity,
// which the C library then calls a failed tcsetattr. Everything else must have taken.
bool TookAllButCharacterFormat(int fd, const termios& wanted) {
  termios now{};
  if (::tcgetattr(fd, &now) != 0) return false;
  const tcflag_t format = CSIZE | PARENB | PARODD | CMSPAR;
  return now.c_iflag == wanted.c_iflag && now.c_oflag == wanted.c_oflag &&
         now.c_lflag == wanted.c_lflag && (now.c_cflag & ~format) == (wanted.c_cflag & ~format) &&
         now.c_cc[VMIN] == wanted.c_cc[VMIN] && now.c_cc[VTIME] == wanted.c_cc[VTIME];
}

bool SetLine(int fd, const termios& wanted) {
  if (::tcsetattr(fd, TCSANOW, &wanted) == 0) return true;
  const int error = errno;
  if (error == EINVAL && IsPseudoTerminal(fd) && TookAllButCharacterFormat(fd, wanted)) {
    return true;
  }
  errno = error;
  return false;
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
  if (!::isatty(fd)) return Refuse(fd, "cannot open " + path + ": not a serial port");
  // Keeps out programs that do not honour the lock (root is not kept out by this).
  if (::ioctl(fd, TIOCEXCL) != 0) {
    return Refuse(fd, "cannot take " + path + " for exclusive use: " + std::strerror(errno));
  }

  termios found{};
  if (::tcgetattr(fd, &found) != 0) {
    return Refuse(fd, "cannot read the line settings of " + path + ": " + std::strerror(errno));
  }
  const termios wanted = MakeLineSettings(found);
  if (!SetLine(fd, wanted)) {
    return Refuse(fd, "cannot set the line settings of " + path + ": " + std::strerror(errno));
  }
  return {fd, {}};
}

}  // namespace windrel
