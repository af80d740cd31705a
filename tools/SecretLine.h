// A secret read as one line from standard input: a password, a PIN, a badge code. On a terminal
// the prompt goes to standard error and the typing is not echoed.
#pragma once

#include <string>

namespace windrel::tools {

// False when standard input ended before a line.
bool ReadSecretLine(const char* prompt, std::string& line);

// Whether standard input is a terminal, where a new secret is asked twice.
bool InputIsTerminal();

}  // namespace windrel::tools
