// Recognising and checking the reply to a parameter read.
#pragma once

#include "DriveFault.h"
#include "RequestFrame.h"

namespace windrel {

// True once the bytes received so far form a whole reply: a lone EOT or NAK, or STX, the echo,
// the data, ETX and the check byte. Lets a read end without waiting out the line's silence.
bool IsReadReplyComplete(const unsigned char* received, unsigned count);

struct ReadReply {
  DriveFault fault = DriveFault::None;
  unsigned dataLength = 0;  // data characters, which start at byte 5
  unsigned char check = 0;  // the check byte as received
};

// Checks the framing and the echoed parameter of the count bytes received; the block check is
// left to the caller. A reply with more than size data characters fails.
ReadReply CheckReadReply(const unsigned char* received, unsigned count,
                         const ParameterAddress& parameter, unsigned size);

// The whole of a read once its bytes came in: the checks above and the block check over the
// characters received (not whatever the caller's buffer held behind them). On success the
// value stands at the start of data, which holds size bytes, and the rest is zero; on failure
// data is left as it was.
DriveFault TakeReadReply(const unsigned char* received, unsigned count,
                         const ParameterAddress& parameter, unsigned char* data, unsigned size);

}  // namespace windrel
