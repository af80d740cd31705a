// Checks of the arguments of `windrelctl param`, made before the port is even opened so that
// a typing mistake never reaches the drive.
#pragma once

#include <cstddef>
#include <string>

#include "DriveProtocol.h"

namespace windrel::tools {

// Each returns an empty string for a good argument, else the reason, ready to print.

inline std::string CheckParameterArgument(const std::string& text) {
  return IsParameterText(text)
             ? ""
             : "parameter \"" + text + "\" is not of the form mm.pp with digits, such as 01.23";
}

inline std::string CheckAddressArgument(const std::string& text) {
  return IsAddressText(text)
             ? ""
             : "address \"" + text + "\" is not of the form g.u with digits, such as 1.1";
}

inline std::string CheckValueArgument(const std::string& text) {
  if (text.size() > MAX_WRITE_DATA) {
    return "value is " + std::to_string(text.size()) +
           " characters long; a frame carries at most " + std::to_string(MAX_WRITE_DATA);
  }
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    // The line carries seven data bits, and control characters would break the frame.
    if (c < 32 || c > 126) {
      return "value has a control or non-ASCII character at position " + std::to_string(i + 1);
    }
  }
  return "";
}

}  // namespace windrel::tools
