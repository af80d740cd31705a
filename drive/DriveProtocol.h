// Framing of the drive's ANSI parameter protocol, shared by the station and the simulator.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "ParameterAddress.h"

namespace windrel {

inline constexpr unsigned char EOT = 0x04;  // starts every request
inline constexpr unsigned char ENQ = 0x05;  // ends a read request
inline constexpr unsigned char STX = 0x02;  // starts the data of a write and of every read reply
inline constexpr unsigned char ETX = 0x03;  // ends the data
inline constexpr unsigned char ACK = 0x06;  // positive answer to a write
inline constexpr unsigned char NAK = 0x15;  // refused write or bad block check

inline constexpr unsigned FRAME_SIZE = 100;
// EOT, four address characters, STX, four parameter digits, ETX and the check around the data.
inline constexpr unsigned WRITE_FRAMING_SIZE = 12;
inline constexpr unsigned MAX_WRITE_DATA = FRAME_SIZE - WRITE_FRAMING_SIZE;
// STX, four parameter digits, ETX and the check around the data of a read reply.
inline constexpr unsigned READ_REPLY_FRAMING_SIZE = 7;

// A drive address "g.u": a digit, a point, a digit.
constexpr bool IsAddressText(std::string_view text) {
  return text.size() == 3 && text[1] == '.' && IsDecimalDigit(text[0]) && IsDecimalDigit(text[2]);
}

// The block check character over the four parameter characters that the line carries, the data
// bytes and ETX. Values below 32 are raised by 32 so that the check is never a control character.
inline unsigned char BlockCheck(const ParameterAddress& parameter, const unsigned char* data,
                                std::size_t length) {
  unsigned char bcc = 0;
  for (char c : parameter.OnLine()) bcc ^= static_cast<unsigned char>(c);
  for (std::size_t i = 0; i < length; ++i) bcc ^= data[i];
  bcc ^= ETX;
  if (bcc < 32) bcc = static_cast<unsigned char>(bcc + 32);
  return bcc;
}

}  // namespace windrel
