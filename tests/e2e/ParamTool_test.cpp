// windrelctl param run as a process against windrel-drive-sim run as a process.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "ChildProcess.h"
#include "TempDir.h"

namespace windrel::e2e {
namespace {

using testing::CHILD_PATIENCE;
using testing::ChildProcess;
using testing::RunResult;
using testing::RunToEnd;
using testing::TempDir;

const std::string CTL = testing::WindrelctlPath();
const std::string SIM = std::string(WINDREL_BINARY_DIR) + "/sim/windrel-drive-sim";

class ParamTool : public ::testing::Test {
 protected:
  void SetUp() override {
    link = dir.File("drive");
    trace = dir.File("trace.jsonl");
    std::string error;
    ASSERT_TRUE(
        simulator.Start({SIM, "--link", link, "--trace", trace, "--missing", "02.10", "--read-only",
                         "03.01", "--decimals", "04.04=1", "--set", "05.05=+42"},
                        &error))
        << error;
    const std::optional<std::string> device = simulator.ReadLine();
    ASSERT_TRUE(device.has_value()) << "the simulator printed no device";
    EXPECT_EQ(device->rfind("/dev/pts/", 0), 0u) << *device;
    EXPECT_EQ(std::filesystem::read_symlink(link), *device);
  }

  void TearDown() override { simulator.Stop(SIGTERM); }

  RunResult Param(std::vector<std::string> args) {
    args.insert(args.begin(), {CTL, "param"});
    return RunToEnd(args);
  }

  // A control command to the running simulator; returns its answer line.
  std::string Control(const std::string& command) {
    EXPECT_TRUE(simulator.WriteLine(command));
    return simulator.ReadLine().value_or("<no answer>");
  }

  std::vector<std::string> TraceLines() {
    std::vector<std::string> lines;
    std::ifstream in(trace);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  // Trace lines are written once a reply is out, which may be after the tool has finished.
  std::vector<std::string> WaitForTraceLines(std::size_t count) {
    const auto deadline = std::chrono::steady_clock::now() + CHILD_PATIENCE;
    std::vector<std::string> lines = TraceLines();
    while (lines.size() < count && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds{10});
      lines = TraceLines();
    }
    return lines;
  }

  TempDir dir;
  std::string link;
  std::string trace;
  ChildProcess simulator;
};

TEST_F(ParamTool, WritesAndReadsBackNegativeAndDecimalValues) {
  RunResult r = Param({"write", "01.23", "-1", "--port", link});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "");
  r = Param({"read", "01.23", "--port", link});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "-1\n");
  EXPECT_EQ(r.err, "") << "a trace without --trace";

  r = Param({"write", "--port", link, "04.04", "-34.5"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  r = Param({"read", "04.04", "--port", link, "--address", "1.1"});
  EXPECT_EQ(r.out, "-34.5\n");

  r = Param({"read", "05.05", "--port", link});
  EXPECT_EQ(r.out, "+42\n");
  EXPECT_EQ(Control("get 01.23"), "-1");
}

TEST_F(ParamTool, DefaultPortIsComOnesDevice) {
  const RunResult r =
      RunToEnd({CTL, "param", "read", "05.05"}, {.environment = {"WINDREL_COM1=" + link}});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "+42\n");
}

struct FailureCase {
  const char* name;
  const char* control;  // a command for the simulator first, or ""
  std::vector<std::string> args;
  const char* reason;
  friend void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }
};

class ParamToolFailures : public ParamTool, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ParamToolFailures, ExitNonZeroWithOneLineReason) {
  const FailureCase& c = GetParam();
  if (*c.control != '\0') {
    ASSERT_EQ(Control(c.control), "ok");
  }
  std::vector<std::string> args = c.args;
  args.insert(args.end(), {"--port", link});
  const RunResult r = Param(args);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "not one line: " << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    Drive, ParamToolFailures,
    ::testing::Values(
        FailureCase{"missing", "", {"read", "02.10"}, "parameter does not exist"},
        FailureCase{"missing_write", "", {"write", "02.10", "+1"}, "parameter does not exist"},
        FailureCase{"read_only", "", {"write", "03.01", "+1"}, "negative acknowledge"},
        FailureCase{"not_a_number", "", {"write", "01.23", "one"}, "negative acknowledge"},
        // The longest value a frame carries reaches the drive, which refuses the number.
        FailureCase{
            "longest_value", "", {"write", "01.23", std::string(88, '1')}, "negative acknowledge"},
        FailureCase{"other_address", "", {"read", "01.23", "--address", "2.1"}, "no reply"},
        FailureCase{"silence", "fault silence 1", {"read", "01.23"}, "no reply"},
        FailureCase{"nak", "fault nak 1", {"write", "01.23", "+1"}, "negative acknowledge"},
        FailureCase{
            "wrong_echo", "fault wrong-echo 1", {"read", "01.23"}, "wrong parameter echoed"},
        FailureCase{"bad_check", "fault bad-check 1", {"read", "01.23"}, "bad block check"}),
    [](const ::testing::TestParamInfo<FailureCase>& param) {
      return std::string(param.param.name);
    });

// Standard error split into lines, without their newlines.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// What a trace line must say, as a pattern: a time since the command began in milliseconds
// with a fraction, the direction and the escaped frame; a reply also its delay.
std::string SentPattern(const std::string& frame) {
  return R"(trace +\d+\.\d{3} ms sent     )" + frame;
}
std::string ReceivedPattern(const std::string& frame) {
  return R"(trace +\d+\.\d{3} ms received )" + frame + R"( after \d+\.\d{3} ms)";
}

// The time at the start of a trace line, in milliseconds.
double TraceTime(const std::string& line) {
  return std::stod(line.substr(std::string("trace").size()));
}

struct TraceCase {
  const char* name;
  const char* control;  // a command for the simulator first, or ""
  std::vector<std::string> args;
  int exitCode;
  const char* out;
  // Patterns of the lines on standard error, in order; frames escaped as the simulator's trace
  // shows them. The protocol sends each request once; only a transfer that the driver refuses
  // is tried again, and the drive link's own tests show each such attempt.
  std::vector<std::string> err;
  friend void PrintTo(const TraceCase& c, std::ostream* os) { *os << c.name; }
};

class ParamToolTrace : public ParamTool, public ::testing::WithParamInterface<TraceCase> {};

TEST_P(ParamToolTrace, ShowsEveryFrameOnStandardErrorAndKeepsTheValueOnStandardOutput) {
  const TraceCase& c = GetParam();
  if (*c.control != '\0') {
    ASSERT_EQ(Control(c.control), "ok");
  }
  std::vector<std::string> args = c.args;
  args.insert(args.end(), {"--port", link, "--trace"});
  const RunResult r = Param(args);
  EXPECT_EQ(r.exitCode, c.exitCode);
  EXPECT_EQ(r.out, c.out);
  const std::vector<std::string> lines = Lines(r.err);
  ASSERT_EQ(lines.size(), c.err.size()) << r.err;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_TRUE(std::regex_match(lines[i], std::regex(c.err[i])))
        << lines[i] << "\ndoes not match\n"
        << c.err[i];
  }
  // The reply cannot come before its request.
  EXPECT_LE(TraceTime(lines.at(0)), TraceTime(lines.at(1)));
}

INSTANTIATE_TEST_SUITE_P(
    Frames, ParamToolTrace,
    ::testing::Values(
        TraceCase{
            "read",
            "",
            {"read", "05.05"},
            0,
            "+42\n",
            {SentPattern("\"<EOT>11110505<ENQ>\""), ReceivedPattern(R"("<STX>0505\+42<ETX>\.")")}},
        TraceCase{"write",
                  "",
                  {"write", "01.23", "+7"},
                  0,
                  "",
                  {SentPattern(R"("<EOT>1111<STX>0123\+7<ETX>\?")"), ReceivedPattern("\"<ACK>\"")}},
        TraceCase{"silent_drive",
                  "fault silence 1",
                  {"read", "01.23"},
                  1,
                  "",
                  {SentPattern("\"<EOT>11110123<ENQ>\""), ReceivedPattern("nothing"),
                   "windrelctl param read 01.23: no reply"}},
        TraceCase{"refused_write",
                  "fault nak 1",
                  {"write", "01.23", "+1"},
                  1,
                  "",
                  {SentPattern(R"("<EOT>1111<STX>0123\+1<ETX>9")"), ReceivedPattern("\"<NAK>\""),
                   "windrelctl param write 01.23: negative acknowledge"}},
        // Line noise: every byte that is no control character of the protocol in hex.
        TraceCase{
            "noise",
            "fault garbage 1",
            {"read", "01.23"},
            1,
            "",
            {SentPattern("\"<EOT>11110123<ENQ>\""), ReceivedPattern(R"("<x7F>~<xFF>#<x80>\?")"),
             "windrelctl param read 01.23: malformed reply"}}),
    [](const ::testing::TestParamInfo<TraceCase>& param) { return std::string(param.param.name); });

TEST_F(ParamTool, MissingDeviceIsNamedInTheReason) {
  const std::string device = dir.File("no-such-tty");
  const RunResult r = Param({"read", "01.23", "--port", device});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, "windrelctl param read 01.23: port not open: cannot open " + device +
                       ": No such file or directory\n");
}

// The whole reason reaches the operator, not only the fault: here a device that goes away
// between the request and the reply, as a pulled USB adapter would.
TEST(ParamToolReason, DeviceThatWentAwayIsNamedWithTheSystemsReason) {
  // Close-on-exec: a copy of the master in the tool would keep the device alive.
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(master, 0);
  ASSERT_EQ(::grantpt(master), 0);
  ASSERT_EQ(::unlockpt(master), 0);
  const std::string device = ::ptsname(master);

  RunResult r;
  std::thread tool([&] { r = RunToEnd({CTL, "param", "read", "01.23", "--port", device}); });
  // Wait for the whole request, then pull the device away before any reply.
  std::string request;
  const auto giveUp = std::chrono::steady_clock::now() + CHILD_PATIENCE;
  while (request.size() < 10 && std::chrono::steady_clock::now() < giveUp) {
    pollfd watched{master, POLLIN, 0};
    if (::poll(&watched, 1, 50) <= 0) continue;
    char bytes[16];
    const ssize_t got = ::read(master, bytes, sizeof bytes);
    if (got > 0) request.append(bytes, static_cast<std::size_t>(got));
  }
  ::close(master);
  tool.join();

  EXPECT_EQ(request.size(), 10u);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(
      r.err.rfind("windrelctl param read 01.23: no reply: device " + device + " went away: ", 0),
      0u)
      << r.err;
}

TEST_F(ParamTool, BadArgumentsAreRefusedBeforeAnythingIsSent) {
  struct Case {
    std::vector<std::string> args;
    const char* reason;
  };
  // The port given does not exist either: a complaint about it would mean the tool got as
  // far as opening it.
  const std::string nowhere = dir.File("no-such-tty");
  for (const Case& c :
       {Case{{"read", "1.23"}, "mm.pp"}, Case{{"read", "01.2x"}, "mm.pp"},
        Case{{"write", "0123", "+1"}, "mm.pp"}, Case{{"read", "01.23", "--address", "11"}, "g.u"},
        Case{{"read", "01.23", "--address", "a.1"}, "g.u"},
        Case{{"write", "01.23", std::string(89, '1')}, "at most 88"},
        Case{{"write", "01.23", "+1\x1b"}, "control"},
        Case{{"write", "01.23", "+1\n"}, "control"}}) {
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--port", nowhere});
    const RunResult r = Param(args);
    EXPECT_EQ(r.exitCode, 2) << c.args[1];
    EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("cannot open"), std::string::npos) << r.err;
  }
  // Refused by the command line itself: no value.
  EXPECT_NE(Param({"write", "01.23", "--port", link}).exitCode, 0);

  // Nothing reached the drive: the first exchange it sees is this marker read.
  EXPECT_EQ(Param({"read", "05.05", "--port", link}).exitCode, 0);
  const std::vector<std::string> lines = WaitForTraceLines(1);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("<EOT>11110505<ENQ>"), std::string::npos) << lines[0];
}

TEST_F(ParamTool, SimulatorMovesItsLinkWhenTheDeviceComesBack) {
  ASSERT_EQ(Control("vanish 100"), "ok");
  const std::optional<std::string> back = simulator.ReadLine();
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(std::filesystem::read_symlink(link), *back);
  const RunResult r = Param({"read", "05.05", "--port", link});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "+42\n");
}

TEST_F(ParamTool, SimulatorEndsCleanlyOnSignalsAndRemovesItsLink) {
  EXPECT_EQ(simulator.Stop(SIGINT), 0);
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(link)));

  ChildProcess second;
  std::string error;
  ASSERT_TRUE(second.Start({SIM, "--link", link, "--no-pacing"}, &error)) << error;
  ASSERT_TRUE(second.ReadLine().has_value());
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(link)));
  EXPECT_EQ(second.Stop(SIGTERM), 0);
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(link)));
}

TEST(SimulatorExecutable, RefusesBadOptions) {
  const RunResult r = RunToEnd({SIM, "--address", "x.1"});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("not a drive address"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace windrel::e2e
