/*
 * Reads one line of standard input, hiding it when that input is a terminal: the prompt goes to
 * standard error, and echo is switched off for the read and then restored.
 */
#include "SecretLine.h"

#include <termios.h>
#include <unistd.h>

#include <iostream>

namespace windrel::tools {

bool InputIsTerminal() {
  return ::isatty(STDIN_FILENO) != 0;
}

bool ReadSecretLine(const char* prompt, std::string& line) {
  termios saved{};
  // If tcgetattr fails, the input is read as piped: no prompt, and echo is left on.
  const bool terminal = InputIsTerminal() && ::tcgetattr(STDIN_FILENO, &saved) == 0;
  if (terminal) {
    std::cerr << prompt << std::flush;
    termios quiet = saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
  }
  const bool read = static_cast<bool>(std::getline(std::cin, line));
  if (terminal) {
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    std::cerr << '\n';
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return read;
}

}  // namespace windrel::tools
