// "+N", as the drive is sent a value that is not negative: written out for the tests rather
// than taken from the station's own formatting, which they check.
#pragma once

#include <string>

namespace windrel::testing {

inline std::string Plus(long long value) {
  std::string text = std::to_string(value);
  text.insert(text.begin(), '+');
  return text;
}

}  // namespace windrel::testing
