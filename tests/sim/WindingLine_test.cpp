// The winding program behind the simulator's line: a scripted station winds a coil through
// the pseudo-terminal, and the trace file holds the program's events beside the exchanges.
#include <gtest/gtest.h>

#include <fstream>

#include "ControlChannel.h"
#include "TempDir.h"
#include "WindingLineFixture.h"

namespace windrel::sim {
namespace {

using namespace sim::testing;
using windrel::testing::TempDir;

class WindingLine : public WindingLineFixture {
 protected:
  void SetUp() override {
    WindingOptions winding;
    winding.rowTime = std::chrono::milliseconds{30};
    SimulatorOptions options = NoPacing();
    options.tracePath = tracePath;
    StartWinding(winding, options);
  }

  TempDir dir;
  const std::string tracePath = dir.File("trace.jsonl");
};

// Not timed: the station polls as fast as the line allows until the coil is done, bounded
// only by the patience of every wait.
TEST_F(WindingLine, AScriptedStationWindsACoilOverThePseudoTerminal) {
  const std::vector<SentRow> recipe = PlainRecipe(9);
  const int rows = static_cast<int>(recipe.size());
  Write(ROW_COUNT, rows);
  Write(CURRENT_ROW, 0);
  for (int r = 0; r < 4; ++r) SendRow(r, recipe[r]);
  Write(DATA_READY, 1);
  EXPECT_EQ(Read(DATA_READY), 0) << "the program consumed control 17";
  Write(CYCLE_START, 1);
  int sent = 4;
  const auto deadline = std::chrono::steady_clock::now() + PATIENCE;
  while (Read(COIL_COMPLETE) != 1 && std::chrono::steady_clock::now() < deadline) {
    const long long current = Read(CURRENT_ROW);
    for (; current >= 0 && sent <= current + 3 && sent < rows; ++sent) SendRow(sent, recipe[sent]);
  }
  ASSERT_EQ(Read(COIL_COMPLETE), 1);
  EXPECT_EQ(Read(CURRENT_ROW), -1);
  EXPECT_EQ(Read(CYCLE_START), 0);
  EXPECT_EQ(program->Counters().rowsTaken, 9u);

  EXPECT_EQ(RunControlCommand(*sim, "error 3").text, "ok");
  EXPECT_EQ(Read(ERROR_REGISTER), 3);
  EXPECT_NE(RunControlCommand(*sim, "counters").text.find("\"coils_completed\": 1"),
            std::string::npos);
  EXPECT_FALSE(RunControlCommand(*sim, "error x").ok);
  EXPECT_FALSE(RunControlCommand(*sim, "fly").ok);

  sim->Stop();
  std::ifstream trace(tracePath);
  std::string line;
  int exchanges = 0;
  std::vector<std::string> events;
  while (std::getline(trace, line)) {
    ASSERT_EQ(line.front(), '{');
    ASSERT_EQ(line.back(), '}');
    if (line.find("\"request\": ") != std::string::npos) ++exchanges;
    if (line.find("\"event\": ") != std::string::npos) events.push_back(line);
  }
  EXPECT_EQ(exchanges, static_cast<int>(sim->Trace().size()));
  ASSERT_EQ(events.size(), program->Events().size());
  EXPECT_NE(events.front().find(R"("command": "data-ready", "parameter": "02.17", "value": 1)"),
            std::string::npos)
      << events.front();
  int rowEvents = 0;
  for (const std::string& e : events) rowEvents += e.find(R"("event": "row")") != std::string::npos;
  EXPECT_EQ(rowEvents, 9);
  EXPECT_NE(events.back().find(R"("event": "error", "code": 3)"), std::string::npos);
}

}  // namespace
}  // namespace windrel::sim
