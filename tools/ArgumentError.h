// An argument the parser refused (a missing command or parameter, an unknown group or option, a
// value it could not take), told in the one failure form of windrelctl with its exit status.
#pragma once

#include <CLI/CLI.hpp>

namespace windrel::tools {

// Prints "windrelctl <group> <command>: <what was wrong>; see windrelctl <group> <command>
// --help" as far as the command was recognised, and returns EXIT_BAD_ARGUMENT.
int ReportArgumentError(const CLI::App& app, const CLI::ParseError& error);

}  // namespace windrel::tools
