// Checks of the arguments of `windrelctl param`, made before the port is even opened so that
// a typing mistake never reaches the drive.
#pragma once

#include <cstddef>
#include <string>

namespace windrel::tools {

// The longest value a request frame of the station can carry.
inline constexpr std::size_t MAX_PARAM_VALUE_LENGTH = 88;

namespace detail {
inline bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
}  // namespace detail

// Each returns an empty string for a good argument, else the reason, ready to print.

inline std::string CheckParameterArgument(const std::string& text) {
  const bool ok = text.size() == 5 && text[2] == '.' && detail::IsDigit(text[0]) &&
                  detail::IsDigit(text[1]) && detail::IsDigit(text[3]) && detail::IsDigit(text[4]);
  return ok ? "" : "parameter \"" + text + "\" is not of the form mm.pp with digits, such as 01.23";
}

inline std::string CheckAddressArgument(const std::string& text) {
  const bool ok =
      text.size() == 3 && text[1] == '.' && detail::IsDigit(text[0]) && detail::IsDigit(text[2]);
  return ok ? "" : "address \"" + text + "\" is not of the form g.u with digits, such as 1.1";
}

inline std::string CheckValueArgument(const std::string& text) {
  if (text.size() > MAX_PARAM_VALUE_LENGTH) {
    return "value is " + std::to_string(text.size()) +
           " characters long; a frame carries at most " + std::to_string(MAX_PARAM_VALUE_LENGTH);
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
