#include "ArgumentError.h"

#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "CommandFailure.h"
#include "QuotedText.h"

namespace windrel::tools {

namespace {

// The parser's words quote what was typed, which may be long or hold control characters: kept
// to one short line that cannot garble the terminal.
constexpr std::size_t MAX_REASON = 200;

std::string OneLine(std::string_view text) {
  std::string line;
  for (const char byte : text) {
    const auto c = static_cast<unsigned char>(byte);
    if (c == '\n' || c == '\r' || c == '\t') {
      line += ' ';
    } else if (c < 0x20 || c >= 0x7F) {
      char escape[5];
      std::snprintf(escape, sizeof escape, "\\x%02x", c);
      line += escape;
    } else {
      line += byte;
    }
    if (line.size() >= MAX_REASON) {
      line += "...";
      break;
    }
  }
  return line;
}

// The last command the parser recognised: the program itself, a group or a group's command.
const CLI::App* ChosenCommand(const CLI::App& app) {
  const CLI::App* command = &app;
  while (!command->get_subcommands().empty()) command = command->get_subcommands().front();
  return command;
}

// "windrelctl journal show".
std::string CommandPath(const CLI::App* command) {
  std::string path;
  for (; command != nullptr; command = command->get_parent()) {
    path = (command->get_parent() ? command->get_name() : "windrelctl") +
           (path.empty() ? "" : " " + path);
  }
  return path;
}

// The parser says only "A subcommand is required", also when an unknown word stood in the
// command's place: name the word and the commands there are.
std::string MissingCommandReason(const CLI::App& command) {
  std::string names;
  for (const CLI::App* sub : command.get_subcommands([](const CLI::App*) { return true; })) {
    names += (names.empty() ? "" : ", ") + sub->get_name();
  }
  const std::vector<std::string> typed = command.remaining();
  if (typed.empty()) return "a command is missing (commands: " + names + ")";
  const bool option = typed.front().starts_with("-");
  return std::string(option ? "unknown option " : "unknown command ") + QuotedText(typed.front()) +
         " (commands: " + names + ")";
}

}  // namespace

int ReportArgumentError(const CLI::App& app, const CLI::ParseError& error) {
  const CLI::App* command = ChosenCommand(app);
  const bool command_missing = dynamic_cast<const CLI::RequiredError*>(&error) != nullptr &&
                               command->get_require_subcommand_min() > 0;
  const std::string reason = command_missing ? MissingCommandReason(*command) : error.what();
  const std::string path = CommandPath(command);
  std::cerr << path << ": " << OneLine(reason) << "; see " << path << " --help" << std::endl;
  return EXIT_BAD_ARGUMENT;
}

}  // namespace windrel::tools
