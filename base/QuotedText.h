// Text from outside (a field of a file, a command-line argument, a stored value) as a message
// quotes it: in double quotes, with quotes, backslashes, control characters and bytes beyond
// ASCII escaped, so that it cannot garble the terminal or hide in a log, and cut short when long,
// so that a 20 MB field never becomes a 20 MB message.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

namespace windrel {

inline constexpr std::size_t QUOTED_EXCERPT_SIZE = 32;

// "abc", "a\x1b[2J" or "aaaa..." (20971520 bytes): the first `max_shown` bytes of `text`,
// escaped, and the whole length when some were left out. std::string_view::npos shows it all.
inline std::string QuotedText(std::string_view text, std::size_t max_shown = QUOTED_EXCERPT_SIZE) {
  const bool cut = text.size() > max_shown;
  std::string quoted = "\"";
  for (const char byte : cut ? text.substr(0, max_shown) : text) {
    const auto c = static_cast<unsigned char>(byte);
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += byte;
    } else if (c < 0x20 || c >= 0x7F) {
      char escape[5];
      std::snprintf(escape, sizeof escape, "\\x%02x", c);
      quoted += escape;
    } else {
      quoted += byte;
    }
  }
  quoted += cut ? "...\"" : "\"";
  if (cut) quoted += " (" + std::to_string(text.size()) + " bytes)";
  return quoted;
}

}  // namespace windrel
