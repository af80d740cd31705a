// The line settings the drive needs, derived from what the port driver reported.
#pragma once

#include <termios.h>

namespace windrel {

// 19200 baud, 7 data bits, even parity, one stop bit, receiver on, raw bytes in both directions
// (no line editing, echo, signals, translation or output processing). Flow control, modem-control
// handling and the special characters stay as found, because the cabling of the machine decides
// them, not the protocol.
termios MakeLineSettings(const termios& found);

}  // namespace windrel
