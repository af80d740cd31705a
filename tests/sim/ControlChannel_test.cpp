/*
 * Tests the simulator's text control commands and its command-line options. The Control fixture
 * starts a simulator and passes each line to RunControlCommand, then checks both the ControlResult
 * and what the simulated drive answers to frames sent through Exchange. Configure parses options
 * the way the executable does. ApplyTableSetup then carries the table options into a
 * DriveSimulator, and some errors surface only at that second step.
 */
#include "ControlChannel.h"

#include <gtest/gtest.h>

#include "Frames.h"
#include "SimCommandLine.h"
#include "SimulatorFixture.h"

namespace windrel::sim {
namespace {

using namespace sim::testing;

class Control : public testing::SimulatorFixture {
 protected:
  void SetUp() override { StartSimulator(); }
  ControlResult Run(const std::string& line) { return RunControlCommand(*sim, line); }
};

TEST_F(Control, CommandsChangeWhatTheDriveAnswers) {
  EXPECT_TRUE(Run("set 01.23 5").ok);
  EXPECT_EQ(Run("get 01.23").text, "+5");
  EXPECT_TRUE(Run("missing 02.10").ok);
  EXPECT_TRUE(Run("read-only 01.23").ok);
  EXPECT_TRUE(Run("fault silence 2").ok);

  // fault silence 2 leaves the next two requests unanswered; the third gets the value set above.
  EXPECT_EQ(Exchange(ReadRequest("01.23")), "");
  EXPECT_EQ(Exchange(ReadRequest("01.23")), "");
  EXPECT_EQ(Exchange(ReadRequest("01.23")), ReadReplyFrame("01.23", "+5"));
  // read-only has the write refused with NAK, and missing has the read answered with EOT.
  EXPECT_EQ(Exchange(WriteRequest("01.23", "+6")), Byte(NAK));
  EXPECT_EQ(Exchange(ReadRequest("02.10")), Byte(EOT));

  EXPECT_TRUE(Run("fault nak 71.65").ok);
  EXPECT_EQ(Exchange(ReadRequest("71.65")), Byte(NAK));
  // fault clear ends the NAK fault, so 71.65 answers with its default +0 again.
  EXPECT_TRUE(Run("fault clear").ok);
  EXPECT_EQ(Exchange(ReadRequest("71.65")), ReadReplyFrame("71.65", "+0"));
}

TEST_F(Control, VanishTakesTheDeviceAway) {
  EXPECT_TRUE(Run("vanish 50").ok);
  ASSERT_TRUE(sim->WaitForDevice(2, testing::PATIENCE));
}

TEST_F(Control, BlankLinesAndCommentsDoNothingAndQuitQuits) {
  EXPECT_TRUE(Run("").ok);
  EXPECT_TRUE(Run("   ").ok);
  EXPECT_TRUE(Run("# a note").ok);
  // quit is set only by the quit command, not by a blank line.
  EXPECT_FALSE(Run("").quit);
  EXPECT_TRUE(Run("quit").quit);
}

TEST_F(Control, BadCommandsSayWhatIsWrongAndChangeNothing) {
  struct Case {
    const char* line;
    const char* reason;
  };
  // Each case needs the error text to contain its reason, not to equal it.
  for (const Case& c :
       {Case{"fly away", "unknown command"}, Case{"fault thunder", "unknown fault"},
        Case{"fault nak 0", "neither a count"}, Case{"vanish soon", "milliseconds"},
        Case{"set 1.23 5", "not a parameter"}, Case{"set 01.23", "needs MM.PP VALUE"},
        Case{"set 01.23 five", "not a number"}, Case{"set 01.23 +9999999999", "out of range"},
        Case{"get", "needs MM.PP"}, Case{"missing 01.23 02.10", "needs MM.PP"}}) {
    const ControlResult result = Run(c.line);
    EXPECT_FALSE(result.ok) << c.line;
    EXPECT_NE(result.text.find(c.reason), std::string::npos) << c.line << ": " << result.text;
  }
  // None of the bad lines touched 01.23: the table and the drive's reply both still hold +0.
  EXPECT_EQ(sim->ValueText({1, 23}), "+0");
  EXPECT_EQ(Exchange(ReadRequest("01.23")), ReadReplyFrame("01.23", "+0"));
}

// The executable's options, parsed the way main parses them.
bool Configure(std::vector<std::string> args, SimulatorSetup& setup, std::string* error) {
  CLI::App app;
  AddSimulatorOptions(app, setup);
  // CLI11's parse on a vector consumes it from the back, so the arguments are reversed to be read
  // in their written order.
  std::reverse(args.begin(), args.end());
  try {
    app.parse(args);
  } catch (const CLI::ParseError& e) {
    *error = e.what();
    return false;
  }
  // Parsing alone does not finish the setup; FinishOptions does the remaining checks and reports
  // through error.
  return FinishOptions(setup, error);
}

TEST(SimulatorOptionsTest, DefaultsArePacedAtAddressOneOne) {
  SimulatorSetup setup;
  std::string error;
  ASSERT_TRUE(Configure({}, setup, &error)) << error;
  EXPECT_TRUE(setup.options.pacing);
  EXPECT_EQ(setup.options.address, (DriveAddress{'1', '1'}));
  EXPECT_EQ(setup.options.replyDelay, std::chrono::milliseconds{0});
}

TEST(SimulatorOptionsTest, TableOptionsReachTheDrive) {
  SimulatorSetup setup;
  std::string error;
  ASSERT_TRUE(Configure(
      {"--address", "2.3",         "--no-pacing", "--reply-delay", "7",        "--missing",
       "02.10",     "--read-only", "03.01",       "--decimals",    "04.04=2",  "--unipolar",
       "05.05",     "--set",       "04.04=-1.5",  "--set",         "03.01=+8", "--fault",
       "nak:71.65", "--fault",     "silence:2"},
      setup, &error))
      << error;
  EXPECT_FALSE(setup.options.pacing);
  EXPECT_EQ(setup.options.address, (DriveAddress{'2', '3'}));
  EXPECT_EQ(setup.options.replyDelay, std::chrono::milliseconds{7});

  // Table options wait in the setup and reach a constructed simulator only through
  // ApplyTableSetup.
  DriveSimulator sim(setup.options);
  ASSERT_TRUE(ApplyTableSetup(setup, sim, &error)) << error;
  EXPECT_EQ(sim.ValueText({2, 10}), std::nullopt);
  // 04.04 has 2 decimals, so the set value -1.5 reads as -1.50; unipolar 05.05 reads with a space
  // in place of a sign.
  EXPECT_EQ(sim.ValueText({4, 4}), "-1.50");
  EXPECT_EQ(sim.ValueText({3, 1}), "+8");
  EXPECT_EQ(sim.ValueText({5, 5}), " 0");
  EXPECT_TRUE(sim.WithTable([](ParameterTable& t) { return t.At({3, 1}).readOnly; }));
}

TEST(SimulatorOptionsTest, BadOptionsAreRefusedWithAReason) {
  struct Case {
    std::vector<std::string> args;
    const char* reason;
  };
  for (const Case& c :
       {Case{{"--address", "11"}, "not a drive address"},
        Case{{"--missing", "1.1"}, "not a parameter"}, Case{{"--set", "01.23"}, "MM.PP=VALUE"},
        Case{{"--set", "01.23=abc"}, "not a number"},
        Case{{"--missing", "01.23", "--set", "01.23=1"}, "does not exist"},
        Case{{"--decimals", "01.23=9"}, "decimals of 01.23"},
        Case{{"--fault", "storm"}, "unknown fault"}}) {
    SimulatorSetup setup;
    std::string error;
    bool ok = Configure(c.args, setup, &error);
    // Some options fail only when applied, like setting a parameter also marked missing, so the
    // table step runs whenever parsing passed.
    if (ok) {
      DriveSimulator sim(setup.options);
      ok = ApplyTableSetup(setup, sim, &error);
    }
    EXPECT_FALSE(ok) << c.args[0] << " " << c.args[1];
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace windrel::sim
