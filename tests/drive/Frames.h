// Reply frames as a drive sends them, for scripting the peer.
#pragma once

#include <string>

#include "DriveProtocol.h"

namespace windrel::test {

inline std::string Ctl(unsigned char c) {
  return std::string(1, static_cast<char>(c));
}

// STX, the echoed digits of parameter, the data, ETX and the correct check.
inline std::string ReadReplyFrame(const std::string& parameter, const std::string& data) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
  const std::string digits = parameter.substr(0, 2) + parameter.substr(3, 2);
  return Ctl(STX) + digits + data + Ctl(ETX) +
         Ctl(BlockCheck(ParameterAddress::FromText(parameter), bytes, data.size()));
}

// The read request of parameter at the station's drive address 1.1.
inline std::string ReadRequestFrame(const std::string& parameter) {
  return Ctl(EOT) + "1111" + parameter.substr(0, 2) + parameter.substr(3, 2) + Ctl(ENQ);
}

}  // namespace windrel::test
