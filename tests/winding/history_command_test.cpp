// `windrelctl history show` run as the maintainer runs it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ProductionHistory.h"
#include "RegistryStore.h"
#include "history_test_support.h"

// The environment is copied from here so each run sees this process's variables with only TZ and
// WINDREL_REGISTRY replaced.
extern char** environ;

namespace windrel::testing {
namespace {

// exitCode stays -1 when the tool could not be started or did not exit normally, for example when
// a signal ended it.
struct ToolRun {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// Reads the whole file as bytes; a file that cannot be opened gives an empty string.
std::string Slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class HistoryCommandTest : public ::testing::Test {
 protected:
  // Stops each test early when the temporary folder could not be made or the tool was not built.
  void SetUp() override {
    ASSERT_FALSE(dir_.Path().empty());
    ASSERT_TRUE(std::filesystem::exists(Tool())) << Tool() << " is not built";
  }

  static std::string Tool() { return std::string(WINDREL_BINARY_DIR) + "/tools/windrelctl"; }
  // Only a path: nothing creates the file until a test saves to it, which
  // FirstRunShowsTheStartValues relies on.
  std::string StorePath() const { return (dir_.Path() / "registry.db").string(); }

  // Runs the tool with this environment plus TZ=UTC0 and WINDREL_REGISTRY (unset when empty).
  ToolRun RunTool(std::vector<std::string> args, const std::string& registry) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
      // Any inherited WINDREL_REGISTRY or TZ is dropped so the values set below are the only ones;
      // 17 and 3 are the lengths of "WINDREL_REGISTRY=" and "TZ=".
      if (std::strncmp(*e, "WINDREL_REGISTRY=", 17) != 0 && std::strncmp(*e, "TZ=", 3) != 0) {
        env.emplace_back(*e);
      }
    }
    // UTC0 makes the tool print kAfternoonUtc (15:07:09 UTC) as "03 : 07 : 09 PM" on any machine.
    env.emplace_back("TZ=UTC0");
    if (!registry.empty()) env.push_back("WINDREL_REGISTRY=" + registry);

    args.insert(args.begin(), Tool());
    std::vector<char*> argv;
    // The pointers stay valid because args and env are not changed again before the child starts.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    const std::string out = (dir_.Path() / "stdout").string();
    const std::string err = (dir_.Path() / "stderr").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The tool's stdout and stderr go to files in the temporary folder, truncated on each run, and
    // are read back after it exits.
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t child = 0;
    ToolRun run;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number itself rather than setting errno.
    if (spawned != 0) {
      ADD_FAILURE() << "cannot start " << argv[0] << ": " << std::strerror(spawned);
      return run;
    }
    int status = 0;
    // Waits again when a signal interrupts waitpid, so the status is always the child's.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = Slurp(out);
    run.err = Slurp(err);
    return run;
  }

  HistoryTempDir dir_;
};

TEST_F(HistoryCommandTest, ShowsTheFiguresAsTheWindowDoes) {
  {
    // The store's lifetime ends with this block, before the tool opens the same file.
    RegistryStore store(StorePath());
    History history;
    history.CoilCount = 12;
    history.TotalCoilCount = 3456;
    history.OperatingTime = static_cast<std::uint32_t>(kAfternoonUtc);
    ASSERT_TRUE(SaveHistory(history, store).ok);
  }
  const std::string expected =
      "Coil Count: 12\n"
      "Total Coil Count: 3456\n"
      "Last Coil Started At:: 03 : 07 : 09 PM\n";

  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string registry;
  };
  // In the second case the environment names a file that does not exist, so the expected figures
  // can only come from the --registry path.
  const std::vector<Case> cases{
      {"store from the environment", {"history", "show"}, StorePath()},
      {"--registry wins over the environment",
       {"history", "show", "--registry", StorePath()},
       (dir_.Path() / "elsewhere.db").string()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ToolRun run = RunTool(c.args, c.registry);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, expected);
  }
}

// With no store file, the time shown comes from a zero value, which in UTC is midnight, printed as
// "12 : 00 : 00 AM".
TEST_F(HistoryCommandTest, FirstRunShowsTheStartValues) {
  const ToolRun run = RunTool({"history", "show"}, StorePath());
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out,
            "Coil Count: 0\n"
            "Total Coil Count: 0\n"
            "Last Coil Started At:: 12 : 00 : 00 AM\n");
  EXPECT_FALSE(std::filesystem::exists(StorePath())) << "showing must not create the store";
}

TEST_F(HistoryCommandTest, DamagedStoreFailsWithTheReason) {
  // Text that is not a store; the temporary stream closes at the end of this statement, before the
  // tool runs.
  std::ofstream(StorePath()) << "not a registry store";
  const ToolRun run = RunTool({"history", "show"}, StorePath());
  EXPECT_NE(run.exitCode, 0);
  EXPECT_EQ(run.out, "");
  // The reason must name the store's path.
  EXPECT_NE(run.err.find(StorePath()), std::string::npos) << run.err;
}

}  // namespace
}  // namespace windrel::testing
