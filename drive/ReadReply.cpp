/*
 * Recognises and checks the reply to a parameter read from the bytes received. IsReadReplyComplete
 * tells a read when to stop, CheckReadReply validates the framing, echo and length, and
 * TakeReadReply adds the block check and copies the value out.
 */
#include "ReadReply.h"

#include <array>
#include <cstring>

#include "DriveProtocol.h"

namespace windrel {
namespace {

// STX at byte 0 and the four echoed parameter characters at bytes 1 to 4 put the data at byte 5.
constexpr unsigned DATA_START = 5;

}  // namespace

bool IsReadReplyComplete(const unsigned char* received, unsigned count) {
  if (count == 0) return false;
  if (received[0] == EOT || received[0] == NAK) return true;
  if (received[0] != STX) return false;
  // ETX can only end the data once the echo is in; it needs the check byte behind it.
  for (unsigned i = DATA_START; i + 1 < count; ++i) {
    if (received[i] == ETX) return true;
  }
  return false;
}

ReadReply CheckReadReply(const unsigned char* received, unsigned count,
                         const ParameterAddress& parameter, unsigned size) {
  if (count == 0) return {DriveFault::NoReply};
  if (received[0] == NAK) return {DriveFault::NegativeAcknowledge};
  if (received[0] == EOT) return {DriveFault::NoSuchParameter};
  if (received[0] != STX || count < DATA_START) return {DriveFault::BadReply};

  const std::array<char, 4> echo = parameter.OnLine();
  for (unsigned i = 0; i < 4; ++i) {
    if (received[1 + i] != static_cast<unsigned char>(echo[i])) return {DriveFault::WrongEcho};
  }

  unsigned end = DATA_START;
  while (end < count && received[end] != ETX) {
    // Tested before each step, so with size 2 the data may hold two characters, and a third byte
    // that is not ETX fails.
    if (end - DATA_START == size) return {DriveFault::DataTooLong};
    ++end;
  }
  // A reply cut short: no ETX, or no check byte behind it.
  if (end + 1 >= count) return {DriveFault::BadReply};
  return {DriveFault::None, end - DATA_START, received[end + 1]};
}

DriveFault TakeReadReply(const unsigned char* received, unsigned count,
                         const ParameterAddress& parameter, unsigned char* data, unsigned size) {
  // A null buffer counts as size 0, so only a reply without data characters passes.
  if (data == nullptr) size = 0;
  const ReadReply reply = CheckReadReply(received, count, parameter, size);
  if (reply.fault != DriveFault::None) return reply.fault;
  const unsigned char* value = received + DATA_START;
  if (BlockCheck(parameter, value, reply.dataLength) != reply.check) {
    return DriveFault::BadBlockCheck;
  }
  if (size > 0) {
    std::memcpy(data, value, reply.dataLength);
    // Pads the rest with zeros; dataLength never exceeds size here, so the count cannot wrap.
    std::memset(data + reply.dataLength, 0, size - reply.dataLength);
  }
  return DriveFault::None;
}

}  // namespace windrel
