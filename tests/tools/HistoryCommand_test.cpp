// `windrelctl history show` run as the maintainer runs it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "HistoryTestSupport.h"
#include "ProductionHistory.h"
#include "RegistryStore.h"
#include "TempDir.h"

namespace windrel::testing {
namespace {

class HistoryCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Stops each test early with a clear message when the tool binary is absent, instead of
    // failing on a run that never started.
    ASSERT_TRUE(std::filesystem::exists(WindrelctlPath())) << WindrelctlPath() << " is not built";
  }

  std::string StorePath() const { return dir_.File("registry.db"); }

  // Runs the tool in UTC with its store named by WINDREL_REGISTRY.
  static RunResult RunTool(const std::vector<std::string>& args, const std::string& registry) {
    // TZ=UTC0 fixes the zone, so the clock time shown for OperatingTime is the same on every
    // machine.
    return RunWindrelctl(args, {.environment = {"TZ=UTC0", "WINDREL_REGISTRY=" + registry}});
  }

  TempDir dir_;
};

TEST_F(HistoryCommandTest, ShowsTheFiguresAsTheWindowDoes) {
  {
    // Scoped, so the store object is destroyed before the child process opens the same file.
    RegistryStore store(StorePath());
    History history;
    history.CoilCount = 12;
    history.TotalCoilCount = 3456;
    // Shown in UTC as 03 : 07 : 09 PM in the expected text below.
    history.OperatingTime = static_cast<std::uint32_t>(kAfternoonUtc);
    ASSERT_TRUE(SaveHistory(history, store));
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
  const std::vector<Case> cases{
      {"store from the environment", {"history", "show"}, StorePath()},
      {"--registry wins over the environment",
       {"history", "show", "--registry", StorePath()},
       dir_.File("elsewhere.db")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RunResult run = RunTool(c.args, c.registry);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, expected);
  }
}

TEST_F(HistoryCommandTest, FirstRunShowsTheStartValues) {
  // Nothing was saved, so the tool must print zero counts and midnight, and leave the file
  // uncreated.
  const RunResult run = RunTool({"history", "show"}, StorePath());
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out,
            "Coil Count: 0\n"
            "Total Coil Count: 0\n"
            "Last Coil Started At:: 12 : 00 : 00 AM\n");
  EXPECT_FALSE(std::filesystem::exists(StorePath())) << "showing must not create the store";
}

TEST_F(HistoryCommandTest, DamagedStoreFailsWithTheReason) {
  // Plain text in place of a store: the run must fail, print nothing on standard output, and name
  // the path in its error.
  std::ofstream(StorePath()) << "not a registry store";
  const RunResult run = RunTool({"history", "show"}, StorePath());
  EXPECT_NE(run.exitCode, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find(StorePath()), std::string::npos) << run.err;
}

}  // namespace
}  // namespace windrel::testing
