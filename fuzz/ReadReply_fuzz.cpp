// The drive's reply to a parameter read, as the bytes came off the line. The first input byte
// picks the caller's buffer size, the rest is the reply (at most a frame, as a read takes).
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "DriveProtocol.h"
#include "FuzzCheck.h"
#include "ReadReply.h"

using namespace windrel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t length) {
  if (length == 0) return 0;
  const unsigned size = input[0] % (FRAME_SIZE - READ_REPLY_FRAMING_SIZE + 1);
  const unsigned count =
      static_cast<unsigned>(length - 1 < FRAME_SIZE ? length - 1 : std::size_t{FRAME_SIZE});
  unsigned char received[FRAME_SIZE];
  std::memcpy(received, input + 1, count);

  for (unsigned n = 0; n <= count; ++n) IsReadReplyComplete(received, n);

  const ParameterAddress parameter(1, 23);
  const ReadReply reply = CheckReadReply(received, count, parameter, size);
  if (reply.fault == DriveFault::None) FUZZ_CHECK(reply.dataLength <= size);

  unsigned char data[FRAME_SIZE];
  std::memset(data, 0xA5, sizeof data);
  const DriveFault fault = TakeReadReply(received, count, parameter, data, size);
  FUZZ_CHECK(fault == reply.fault ||
             (reply.fault == DriveFault::None && fault == DriveFault::BadBlockCheck));
  if (fault == DriveFault::None) {
    FUZZ_CHECK(std::memcmp(data, received + 5, reply.dataLength) == 0);
    for (unsigned i = reply.dataLength; i < size; ++i) FUZZ_CHECK(data[i] == 0);
  } else {
    for (unsigned i = 0; i < size; ++i) FUZZ_CHECK(data[i] == 0xA5);
  }
  // Nothing is written beyond the caller's size.
  for (unsigned i = size; i < sizeof data; ++i) FUZZ_CHECK(data[i] == 0xA5);
  return 0;
}
