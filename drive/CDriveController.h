// Reads and writes one drive parameter per exchange over the station's serial port.
#pragma once

#include "CSerialPort.h"
#include "DriveFault.h"
#include "RequestFrame.h"

namespace windrel {

// Results: 1 for success, 0 for failure (LastFault says why); nothing is thrown. One frame
// buffer serves every exchange, so exchanges must not overlap (callers hold DriveLock).
class CDriveController {
 public:
  explicit CDriveController(CSerialPort* port);

  unsigned TalkDelay = 0;  // ms between the end of a request and the start of the reply read

  // Reads parameter ("mm.pp") of the drive at address ("g.u") into data, which holds size
  // bytes. On success the value stands at the start of data and the rest of the size bytes are
  // zero; on failure data is left as it was.
  int ReadValue(const char* address, const char* parameter, unsigned char* data, unsigned size);
  // Writes length characters; 1 when the drive acknowledged. More than MAX_WRITE_DATA
  // characters fail without anything being sent.
  int WriteValue(const char* address, const char* parameter, const unsigned char* data,
                 unsigned length);
  unsigned char ComputeBcc(const char* parameter, const unsigned char* data, unsigned length);

  DriveFault LastFault() const { return fault_; }
  static const char* DescribeFault(DriveFault fault) { return DescribeDriveFault(fault); }

 private:
  bool StartExchange();
  void WaitTalkDelay() const;
  int Fail(DriveFault fault);

  CSerialPort* port_;
  unsigned char bcc_ = 0;
  unsigned char frame_[FRAME_SIZE] = {};
  DriveFault fault_ = DriveFault::None;
};

}  // namespace windrel
