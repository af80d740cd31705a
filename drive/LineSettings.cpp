#include "LineSettings.h"

namespace windrel {

termios MakeLineSettings(const termios& found) {
  termios wanted = found;

  wanted.c_cflag &= ~static_cast<tcflag_t>(CSIZE | CSTOPB | PARODD | CMSPAR);
  wanted.c_cflag |= CS7 | PARENB | CREAD;

  // Raw input: a byte of a frame must reach us as it came off the line. Parity marking would
  // insert extra bytes into a frame; stripping or translation would change its check byte.
  wanted.c_iflag &=
      ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IUCLC);
  wanted.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  wanted.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHOE | ECHOK | ECHONL | ISIG | IEXTEN);

  // poll() reports a tty readable only once VMIN bytes are queued (with VTIME zero), and the
  // time-outs are timed by poll(), so every single byte must wake it.
  wanted.c_cc[VMIN] = 1;
  wanted.c_cc[VTIME] = 0;

  cfsetispeed(&wanted, B19200);
  cfsetospeed(&wanted, B19200);
  return wanted;
}

}  // namespace windrel
