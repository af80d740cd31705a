// Request and reply frames built by hand, independent of the station's own framing code.
#pragma once

#include <string>

#include "DriveProtocol.h"

namespace windrel::sim::testing {

inline std::string Byte(unsigned char c) {
  return std::string(1, static_cast<char>(c));
}

// EOT g g u u m m p p ENQ
inline std::string ReadRequest(const std::string& parameter, const std::string& address = "1.1") {
  return Byte(EOT) + address[0] + address[0] + address[2] + address[2] + parameter.substr(0, 2) +
         parameter.substr(3, 2) + Byte(ENQ);
}

inline unsigned char Check(const std::string& parameter, const std::string& data) {
  return BlockCheck(ParameterAddress::FromText(parameter),
                    reinterpret_cast<const unsigned char*>(data.data()), data.size());
}

// EOT g g u u STX m m p p data ETX check
inline std::string WriteRequest(const std::string& parameter, const std::string& data,
                                const std::string& address = "1.1") {
  return Byte(EOT) + address[0] + address[0] + address[2] + address[2] + Byte(STX) +
         parameter.substr(0, 2) + parameter.substr(3, 2) + data + Byte(ETX) +
         Byte(Check(parameter, data));
}

// STX m m p p value ETX check
inline std::string ReadReplyFrame(const std::string& parameter, const std::string& value) {
  return Byte(STX) + parameter.substr(0, 2) + parameter.substr(3, 2) + value + Byte(ETX) +
         Byte(Check(parameter, value));
}

}  // namespace windrel::sim::testing
