// Every argument the parser refuses, in every group, is told the way the README promises: one
// line on standard error naming the command and what was wrong, exit status 2, nothing on
// standard output; asking for help is no error.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "TempDir.h"

namespace windrel::testing {
namespace {

TEST(ArgumentErrors, EachIsOneLineNamingTheCommandWithExitStatusTwo) {
  TempDir dir;
  // reason is searched for as a substring, so a case can name only the start of a longer message,
  // such as the first commands of a list.
  struct Case {
    std::vector<std::string> args;
    std::string command;  // as the line names it
    std::string reason;
  };
  // The cases cover the top level, each command group and single subcommands. The last case feeds
  // an escape sequence plus 500 characters; the line must show the escape as text and stay under
  // the size limit checked below.
  const std::vector<Case> cases{
      {{}, "windrelctl", "a command is missing (commands: param, settings, history, recipe"},
      {{"bogus"}, "windrelctl", "unknown command \"bogus\""},
      {{"--bogus"}, "windrelctl", "unknown option \"--bogus\""},
      {{"param"}, "windrelctl param", "a command is missing (commands: read, write)"},
      {{"settings"}, "windrelctl settings", "a command is missing"},
      {{"history"}, "windrelctl history", "a command is missing (commands: show)"},
      {{"recipe"}, "windrelctl recipe", "a command is missing"},
      {{"journal"}, "windrelctl journal", "a command is missing (commands: coils, events, show"},
      {{"journal", "list"}, "windrelctl journal", "unknown command \"list\""},
      {{"param", "read"}, "windrelctl param read", "parameter is required"},
      {{"param", "write", "01.02"}, "windrelctl param write", "value is required"},
      {{"settings", "export"}, "windrelctl settings export", "FILE is required"},
      {{"settings", "set", "ComTalkDelay"}, "windrelctl settings set", "VALUE is required"},
      {{"settings", "set-password", "root"}, "windrelctl settings set-password", "root"},
      {{"recipe", "show"}, "windrelctl recipe show", "FILE is required"},
      {{"recipe", "from-csv", "in.csv"}, "windrelctl recipe from-csv", "OUT is required"},
      {{"journal", "show"}, "windrelctl journal show", "N is required"},
      {{"journal", "recipe", "3"}, "windrelctl journal recipe", "OUT is required"},
      {{"history", "show", "--bogus"}, "windrelctl history show", "--bogus"},
      {{"journal", "coils", "--bogus"}, "windrelctl journal coils", "--bogus"},
      {{"journal", "coils", "--since"}, "windrelctl journal coils", "--since"},
      {{"recipe", "show", "a.krm", "b.krm"}, "windrelctl recipe show", "b.krm"},
      // What was typed is escaped and cut short in the line.
      {{"journal", "coils", "--\x1b[2J" + std::string(500, 'x')},
       "windrelctl journal coils",
       "--\\x1b[2Jxxxx"},
  };
  for (const Case& c : cases) {
    // Each argument is cut to 20 characters in the trace, so the 500-character case stays
    // readable.
    std::string trace = "windrelctl";
    for (const std::string& arg : c.args) trace += " " + arg.substr(0, 20);
    SCOPED_TRACE(trace);
    // Both stores and the working folder point into the temporary folder, so any file a refused
    // command created would show up in the Entries check at the end.
    const RunResult run =
        RunWindrelctl(c.args, {.environment = {"WINDREL_REGISTRY=" + dir.File("registry.db"),
                                               "WINDREL_JOURNAL=" + dir.File("journal.db")},
                               .workingDirectory = dir.Path()});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.out, "");
    // The line must begin with the command path as it names it and end by pointing to that
    // command's --help.
    EXPECT_TRUE(run.err.starts_with(c.command + ": ")) << run.err;
    EXPECT_TRUE(run.err.ends_with("; see " + c.command + " --help\n")) << run.err;
    // Exactly one newline: the whole error is a single line.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
    // 400 bytes is the bound that forces the long argument to be cut short in the line.
    EXPECT_LT(run.err.size(), 400u) << run.err;
  }
  // The database files named in the environment must not exist afterwards, so refusal happens
  // before either store is opened.
  EXPECT_TRUE(dir.Entries().empty()) << "a refused command touches nothing";
}

TEST(ArgumentErrors, HelpIsNoError) {
  // Covers help at the top level, at a group and at a subcommand, plus the short -h form.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--help"}, {"journal", "--help"}, {"journal", "coils", "--help"}, {"param", "-h"}}) {
    // args.front() and args.back() are the same for one-word cases, which still trace fine.
    SCOPED_TRACE(args.front() + " " + args.back());
    const RunResult run = RunWindrelctl(args);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("Usage:"), std::string::npos) << run.out;
    EXPECT_EQ(run.err, "");
  }
  // A command's help names what it lists.
  const RunResult coils = RunWindrelctl({"journal", "coils", "--help"});
  // The coils help must list its --outcome option and a column name such as recipe_sha256.
  EXPECT_NE(coils.out.find("--outcome"), std::string::npos) << coils.out;
  EXPECT_NE(coils.out.find("recipe_sha256"), std::string::npos) << coils.out;
}

}  // namespace
}  // namespace windrel::testing
