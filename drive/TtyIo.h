// Timed, non-blocking input and output on a tty: the POSIX side of CSerialPort.
#pragma once

#include <functional>
#include <string>

namespace windrel {

// Tells a read whether the bytes received so far already form a whole message, so that it
// returns at once instead of waiting out the silence after the last byte.
using MessageComplete = std::function<bool(const unsigned char* received, unsigned count)>;

enum class IoStatus {
  Ok,        // done; a read may hold fewer bytes than asked for, which is not a failure
  Failed,    // the driver refused the transfer; trying again may help
  TimedOut,  // a write could not hand over all its bytes in time
  Gone,      // the device went away (adapter pulled, line hung up)
};

struct IoResult {
  IoStatus status = IoStatus::Ok;
  unsigned bytes = 0;
  int error = 0;  // errno of the failure, 0 for a hang-up seen without one
};

struct TtyOpenResult {
  int fd = -1;
  std::string error;  // set when fd is -1
};

// Opens the device for reading and writing without making it the controlling terminal, takes it
// for this process alone, and sets the drive's line settings.
TtyOpenResult OpenTty(const std::string& path);

// Reads up to count bytes with the read time-outs of SerialTiming.h.
IoResult ReadTimed(int fd, unsigned char* buffer, unsigned count, const MessageComplete& complete);

// Writes count bytes within the write time-out for that many bytes.
IoResult WriteTimed(int fd, const unsigned char* buffer, unsigned count);

// Throws away every byte that arrived and was not read yet.
void DiscardPendingInput(int fd);

// Waits until queued output has left, at most the write time-out for the bytes queued; a line
// stopped by flow control must not hang the station. False when the output did not drain.
bool DrainOutput(int fd);

// Bytes received and not read yet.
unsigned PendingInput(int fd);

// The errors with which a tty reports that its device no longer exists.
bool IsDeviceGoneError(int error);

}  // namespace windrel
