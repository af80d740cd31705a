/*
 * Runs one text line of the simulator's control channel against a DriveSimulator. The line is
 * split into words, and quit, help, fault and vanish are handled directly. Any other command that
 * does not name a parameter goes to the simulator's program, and get, set, missing and read-only
 * parse their MM.PP first. The result carries whether the command worked, the reply text and
 * whether the channel should close.
 */
#include "ControlChannel.h"

#include <charconv>
#include <vector>

namespace windrel::sim {

namespace {
// Splits on spaces, tabs and carriage returns, and runs of them make no empty words: "  get
// 02.01\r" gives {"get", "02.01"}.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    const std::size_t begin = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
    if (i > begin) words.push_back(line.substr(begin, i - begin));
  }
  return words;
}

// Text in double quotes, built by appending: GCC 12 reports a false -Wrestrict overlap for
// `"\"" + std::string(...)` in optimised builds.
std::string Quoted(std::string_view text) {
  std::string quoted;
  quoted.reserve(text.size() + 2);
  quoted += '"';
  quoted += text;
  quoted += '"';
  return quoted;
}

ControlResult Fail(std::string text) {
  // The third field is false because only quit asks for the channel to close.
  return ControlResult{false, std::move(text), false};
}
ControlResult Ok(std::string text = "ok") {
  return ControlResult{true, std::move(text), false};
}

const char* USAGE =
    "commands: fault KIND [COUNT|MM.PP], fault clear, vanish MS, set MM.PP VALUE, get MM.PP, "
    "missing MM.PP, read-only MM.PP, quit; with the winding program also error CODE, counters";
}  // namespace

ControlResult RunControlCommand(DriveSimulator& simulator, std::string_view line) {
  const std::vector<std::string_view> words = Words(line);
  // Blank lines and lines whose first word starts with '#' succeed with no reply; Words never
  // returns an empty word, so front() always has a character.
  if (words.empty() || words[0].front() == '#') return ControlResult{true, {}, false};
  const std::string_view command = words[0];

  // Only a bare "quit" closes the channel; "quit now" goes on to the program's commands.
  if (command == "quit" && words.size() == 1) return ControlResult{true, "bye", true};
  if (command == "help") return Ok(USAGE);

  // This must come before the general fault branch, which would otherwise parse "clear" as a fault
  // kind.
  if (command == "fault" && words.size() == 2 && words[1] == "clear") {
    simulator.ClearFaults();
    return Ok();
  }
  if (command == "fault" && (words.size() == 2 || words.size() == 3)) {
    std::string error;
    // An absent third word is passed as an empty string.
    const auto order = ParseFaultOrder(words[1], words.size() == 3 ? words[2] : "", &error);
    if (!order) return Fail(error);
    simulator.InjectFault(*order);
    return Ok();
  }
  if (command == "vanish" && words.size() == 2) {
    unsigned ms = 0;
    const auto [end, ec] = std::from_chars(words[1].data(), words[1].data() + words[1].size(), ms);
    // Rejects anything that is not a whole unsigned number, such as "50ms" or "-5", and values too
    // large for unsigned, which from_chars reports as out of range.
    if (ec != std::errc{} || end != words[1].data() + words[1].size()) {
      return Fail("vanish needs a time in milliseconds, not " + Quoted(words[1]));
    }
    simulator.Vanish(std::chrono::milliseconds{ms});
    return Ok();
  }

  const bool takesParameter =
      command == "get" || command == "missing" || command == "read-only" || command == "set";
  if (!takesParameter) {
    // The program receives every word; an empty answer means no program took the command, for
    // example when the simulator runs without the winding program.
    if (std::optional<ProgramReply> reply = simulator.ProgramControl(words)) {
      return ControlResult{reply->ok, std::move(reply->text), false};
    }
    return Fail("unknown command " + Quoted(line) + "; " + USAGE);
  }
  // set needs a value as well as the parameter, so it takes three words; the other parameter
  // commands take two.
  const std::size_t wanted = command == "set" ? 3 : 2;
  if (words.size() != wanted) {
    return Fail(std::string(command) + (wanted == 3 ? " needs MM.PP VALUE" : " needs MM.PP"));
  }
  const std::optional<ParameterId> id = ParseParameterId(words[1]);
  if (!id) return Fail(Quoted(words[1]) + " is not a parameter mm.pp");

  if (command == "get") {
    const std::optional<std::string> value = simulator.ValueText(*id);
    if (!value) return Fail(FormatParameterId(*id) + " does not exist");
    return Ok(*value);
  }
  if (command == "missing") {
    simulator.MakeMissing(*id);
    return Ok();
  }
  if (command == "read-only") {
    simulator.MakeReadOnly(*id);
    return Ok();
  }
  // The value is passed as raw text, and SetValue decides whether to accept it.
  const WriteResult result = simulator.SetValue(*id, words[2]);
  if (result != WriteResult::Accepted) {
    return Fail("cannot set " + FormatParameterId(*id) + " to " + Quoted(words[2]) + ": " +
                DescribeWriteResult(result));
  }
  return Ok();
}

}  // namespace windrel::sim
