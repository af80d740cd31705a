/*
 * Runs the windrelctl operators subcommand as a child process against a registry file in a fresh
 * temporary directory, then checks its output, its exit status and what it stored. The fixture
 * puts "operators" before every argument list and points WINDREL_REGISTRY at that one file, so all
 * runs in a test share a store and each sees the changes of the runs before it. PINs and badge
 * codes go in on standard input, one per line. The first test opens the store in-process to find
 * operators by PIN and badge, then scans the raw store files to confirm that no PIN or badge was
 * kept as plain text.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "ChildProcess.h"
#include "OperatorStore.h"
#include "RegistryStore.h"
#include "TempDir.h"

namespace windrel {
namespace {

using testing::RunResult;
using testing::RunWindrelctl;
using testing::TempDir;

class OperatorsCommandTest : public ::testing::Test {
 protected:
  // Only WINDREL_REGISTRY is set in the child's environment, and input is written to the child's
  // standard input, empty by default.
  RunResult Run(const std::vector<std::string>& args, const std::string& input = "") {
    std::vector<std::string> full{"operators"};
    full.insert(full.end(), args.begin(), args.end());
    return RunWindrelctl(full, {.environment = {"WINDREL_REGISTRY=" + registry}, .input = input});
  }

  // Joins the main store file with any companion files ending "-wal" and "-journal", so a secret
  // held only in a companion file is caught as well. A companion that does not exist leaves the
  // ifstream unopened, and its empty iterator range then adds nothing.
  std::string StoreBytes() {
    std::string bytes;
    for (const char* suffix : {"", "-wal", "-journal"}) {
      std::ifstream in(registry + suffix, std::ios::binary);
      bytes.append(std::istreambuf_iterator<char>(in), {});
    }
    return bytes;
  }

  TempDir dir;
  // Declared after dir because members are built in declaration order, and dir must exist before
  // File is called on it.
  std::string registry = dir.File("registry.db");
};

TEST_F(OperatorsCommandTest, AddListChangeAndRemove) {
  // Because of --badge, the PIN is read from the first input line and the badge code from the
  // second.
  RunResult run = Run({"add", "Maria", "--role", "setter", "--badge"}, "73914\nCARD-9QZ\n");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "Operator Maria added as setter, with a badge.\n");
  run = Run({"add", "Anders Lund", "--role", "operator"}, "246810\n");
  ASSERT_EQ(run.exitCode, 0) << run.err;

  // The default table format is only checked for containing a name, not for its exact layout.
  run = Run({"list"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("Anders Lund"), std::string::npos) << run.out;
  run = Run({"list", "--format", "csv"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // Rows come out in name order here, not in the order they were added, and the badge column is
  // "yes" or "no" rather than the code.
  EXPECT_EQ(run.out, "name,role,badge\nAnders Lund,operator,no\nMaria,setter,yes\n");
  run = Run({"list", "--format", "json"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // JSON output is one object per line, not a single array.
  EXPECT_EQ(run.out,
            "{\"name\": \"Anders Lund\", \"role\": \"operator\", \"badge\": \"no\"}\n"
            "{\"name\": \"Maria\", \"role\": \"setter\", \"badge\": \"yes\"}\n");

  ASSERT_EQ(Run({"set-role", "Maria", "engineer"}).exitCode, 0);
  // set-pin takes the new PIN from standard input, just as add does.
  ASSERT_EQ(Run({"set-pin", "Maria"}, "55501\n").exitCode, 0);
  {
    RegistryStore store(registry);
    std::optional<operators::OperatorRecord> found;
    // Finding the operator by the new PIN shows that set-pin worked, and the role shows that
    // set-role worked. The call's result and found are asserted separately.
    ASSERT_TRUE(operators::OperatorByPin(store, "55501", found));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->name, "Maria");
    EXPECT_EQ(found->role, operators::Role::Engineer);
    // The badge stored by add is still found after the role and PIN changes.
    ASSERT_TRUE(operators::OperatorByBadge(store, "CARD-9QZ", found));
    EXPECT_TRUE(found);
  }
  const std::string bytes = StoreBytes();
  // The first PIN, the replacement PIN, the other operator's PIN and the badge must all be absent
  // as plain text.
  for (const char* clear : {"73914", "55501", "246810", "CARD-9QZ"}) {
    EXPECT_EQ(bytes.find(clear), std::string::npos) << clear;
  }

  ASSERT_EQ(Run({"remove", "Maria"}).exitCode, 0);
  run = Run({"list", "--format", "csv"});
  // After remove, only the header and the other operator's row are left.
  EXPECT_EQ(run.out, "name,role,badge\nAnders Lund,operator,no\n");
}

TEST_F(OperatorsCommandTest, RefusalsSayWhyWithTheirExitStatus) {
  ASSERT_EQ(Run({"add", "Maria", "--role", "operator"}, "1234\n").exitCode, 0);
  struct Case {
    std::vector<std::string> args;
    std::string input;
    int exitCode;
    std::string err;
  };
  // Exit status 2 marks input refused on its own, such as the name, PIN length, missing lines or
  // format. Exit status 1 marks a clash with the store: a duplicate name, which matches "maria"
  // against "Maria" regardless of case, a PIN already in use, or an unknown operator.
  const Case cases[] = {
      {{"add", "", "--role", "operator"},
       "5678\n",
       2,
       "windrelctl operators add: the operator's name is empty\n"},
      {{"add", " Ann", "--role", "operator"},
       "5678\n",
       2,
       "windrelctl operators add: the operator's name \" Ann\" begins or ends with a space\n"},
      {{"add", "An\x1bn", "--role", "operator"},
       "5678\n",
       2,
       "windrelctl operators add: the operator's name holds a control character (byte 27) at "
       "position 3\n"},
      {{"add", "Ann", "--role", "operator"},
       "12\n",
       2,
       "windrelctl operators add: a PIN is 4 to 12 digits, nothing else\n"},
      {{"add", "Ann", "--role", "operator"},
       "",
       2,
       "windrelctl operators add: no PIN on standard input (one line expected)\n"},
      {{"add", "Ann", "--role", "operator", "--badge"},
       "5678\n",
       2,
       "windrelctl operators add: no badge code on standard input (the line after the PIN)\n"},
      {{"add", "maria", "--role", "operator"},
       "5678\n",
       1,
       "windrelctl operators add: there is an operator \"Maria\" already\n"},
      {{"add", "Ann", "--role", "operator"},
       "1234\n",
       1,
       "windrelctl operators add: that PIN is another operator's; choose another\n"},
      {{"remove", "Bob"}, "", 1, "windrelctl operators remove: there is no operator \"Bob\"\n"},
      {{"set-pin", "Bob"},
       "5678\n",
       1,
       "windrelctl operators set-pin: there is no operator \"Bob\"\n"},
      {{"list", "--format", "xml"},
       "",
       2,
       "windrelctl operators list: --format \"xml\" is not one of table, csv or json\n"},
  };
  // Every case runs against the same one-operator store. The listing at the end shows that none of
  // them added a record.
  for (const Case& c : cases) {
    const RunResult run = Run(c.args, c.input);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.args[0] << " " << c.args[1];
    EXPECT_EQ(run.err, c.err);
  }
  // A role the parser refuses, in the parser's own form.
  const RunResult run = Run({"add", "Ann", "--role", "boss"}, "5678\n");
  // The parser's wording is not pinned here, only that the message names the rejected role.
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_NE(run.err.find("boss"), std::string::npos) << run.err;
  // Confirms that no refused add, including the bad role, left a record behind.
  EXPECT_EQ(Run({"list", "--format", "csv"}).out, "name,role,badge\nMaria,operator,no\n");
}

}  // namespace
}  // namespace windrel
