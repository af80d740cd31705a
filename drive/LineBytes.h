// Line bytes as readable text, one notation for every place that shows what went over the line:
// the simulator's trace and windrelctl's frame trace.
#pragma once

#include <string>
#include <string_view>

#include "DriveProtocol.h"

namespace windrel {

// The protocol's control characters as <EOT>, <ENQ>, <STX>, <ETX>, <ACK>, <NAK>, any other byte
// below 32 or above 126 as <xNN>; printable bytes as they are.
inline std::string ShowLineBytes(std::string_view bytes) {
  static constexpr char HEX[] = "0123456789ABCDEF";
  std::string text;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    switch (byte) {
      case EOT:
        text += "<EOT>";
        break;
      case ENQ:
        text += "<ENQ>";
        break;
      case STX:
        text += "<STX>";
        break;
      case ETX:
        text += "<ETX>";
        break;
      case ACK:
        text += "<ACK>";
        break;
      case NAK:
        text += "<NAK>";
        break;
      default:
        if (byte < 32 || byte > 126) {
          text += "<x";
          text += HEX[byte >> 4];
          text += HEX[byte & 0x0F];
          text += '>';
        } else {
          text += c;
        }
    }
  }
  return text;
}

}  // namespace windrel
