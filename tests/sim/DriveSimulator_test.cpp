/*
 * Exercises the drive simulator end to end through SimulatorFixture. Each test starts a simulator
 * on a pseudo-terminal, writes request frames built by Frames.h from a raw station descriptor, and
 * compares the bytes that came back with the simulator's trace and its parameter table. Exchange
 * ties the two views together: it waits for one more trace entry, then reads exactly the traced
 * reply off the line. Further tests cover fault injection, the JSON trace file, the device link
 * and its removal, exclusive use, a device that vanishes and returns, and a DriveProgram that
 * ticks and reacts to writes.
 */
#include "DriveSimulator.h"

#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/stat.h>

#include <atomic>
#include <fstream>

#include "Frames.h"
#include "SimulatorFixture.h"
#include "TempDir.h"

namespace windrel::sim {
namespace {

using namespace sim::testing;
using windrel::testing::TempDir;

class Simulator : public testing::SimulatorFixture {};

TEST_F(Simulator, AnswersReadsAndWritesOverThePseudoTerminal) {
  StartSimulator();
  // An untouched parameter reads +0, so the first read shows the default before the write changes
  // it.
  EXPECT_EQ(Exchange(ReadRequest("01.23")), ReadReplyFrame("01.23", "+0"));
  EXPECT_EQ(Exchange(WriteRequest("01.23", "-1")), Byte(ACK));
  EXPECT_EQ(Exchange(ReadRequest("01.23")), ReadReplyFrame("01.23", "-1"));
  // The API view of the table must agree with what the line reported.
  EXPECT_EQ(sim->ValueText({1, 23}), "-1");

  // Three exchanges give three entries in order: index 1 is the write, and timestamps never go
  // backwards between the first and the last.
  const std::vector<TraceEntry> trace = sim->Trace();
  ASSERT_EQ(trace.size(), 3u);
  EXPECT_EQ(trace[1].request, WriteRequest("01.23", "-1"));
  EXPECT_LE(trace[0].seconds, trace[2].seconds);
}

TEST_F(Simulator, PacedRepliesCarryTheSameBytes) {
  // With pacing left on, only timing may change; the bytes must match those of the unpaced tests.
  SimulatorOptions options;  // pacing on, as by default
  options.replyDelay = std::chrono::milliseconds{5};
  StartSimulator(options);
  EXPECT_EQ(Exchange(WriteRequest("71.65", "+1")), Byte(ACK));
  EXPECT_EQ(Exchange(ReadRequest("71.65")), ReadReplyFrame("71.65", "+1"));
}

TEST_F(Simulator, FindsRequestsInNoiseAndSplitWrites) {
  StartSimulator();
  const std::string noise = "\x7f\x10zz";
  // The noise must be skipped, not mistaken for the start of a request.
  Send(noise);
  Send(ReadRequest("01.23", "2.2"));  // another drive on the line: no answer
  // Waiting for the first entry makes sure the foreign request was taken before the split write
  // begins, so the trace order is fixed.
  ASSERT_TRUE(sim->WaitForTrace(1, PATIENCE));
  const std::string request = WriteRequest("02.02", "+42");
  // The first six bytes are EOT, the four address digits and STX; the parser must hold this
  // partial frame until the rest arrives.
  Send(request.substr(0, 6));
  EXPECT_EQ(Exchange(request.substr(6)), Byte(ACK));

  const std::vector<TraceEntry> trace = sim->Trace();
  ASSERT_EQ(trace.size(), 2u);
  // An empty reply means the drive kept quiet for an address that is not its own, while the
  // request still went into the trace.
  EXPECT_EQ(trace[0].reply, "") << "a request for 2.2 was answered";
  EXPECT_EQ(trace[1].request, request);
  // Only the four noise bytes count as discarded: the foreign request parsed as a request, and the
  // split write was joined whole.
  EXPECT_EQ(sim->DiscardedBytes(), noise.size());
  EXPECT_EQ(sim->ValueText({2, 2}), "+42");
}

TEST_F(Simulator, MissingAndReadOnlyParametersThroughTheApi) {
  StartSimulator();
  sim->MakeMissing({2, 10});
  sim->MakeReadOnly({3, 1});
  // Read-only binds only the line: SetValue through the API still goes through, as the later read
  // of 03.01 showing +9 proves.
  ASSERT_EQ(sim->SetValue({3, 1}, "+9"), WriteResult::Accepted);
  ASSERT_TRUE(sim->SetDecimals({4, 4}, 2));
  // A missing parameter answers a single EOT to both reads and writes.
  EXPECT_EQ(Exchange(ReadRequest("02.10")), Byte(EOT));
  EXPECT_EQ(Exchange(WriteRequest("02.10", "+1")), Byte(EOT));
  // A write from the line to a read-only parameter is refused with NAK, and the value stays +9.
  EXPECT_EQ(Exchange(WriteRequest("03.01", "+1")), Byte(NAK));
  EXPECT_EQ(Exchange(ReadRequest("03.01")), ReadReplyFrame("03.01", "+9"));
  // With two decimals set, the written -34.5 reads back padded to -34.50.
  EXPECT_EQ(Exchange(WriteRequest("04.04", "-34.5")), Byte(ACK));
  EXPECT_EQ(Exchange(ReadRequest("04.04")), ReadReplyFrame("04.04", "-34.50"));
}

// One row of the line-fault table: the kind as ParseFaultOrder spells it, the request to send, the
// exact reply expected, and what 01.23 holds afterwards.
struct LineFaultCase {
  const char* name;
  const char* kind;
  std::string request;
  std::string reply;
  std::string valueAfter;  // of 01.23, which holds +5 before
  // Lets gtest print a failing case by its name instead of its raw bytes.
  friend void PrintTo(const LineFaultCase& c, std::ostream* os) { *os << c.name; }
};

class LineFaults : public testing::SimulatorFixture,
                   public ::testing::WithParamInterface<LineFaultCase> {};

TEST_P(LineFaults, StrikeOneExchangeAndTheNextIsClean) {
  SimulatorOptions options = NoPacing();
  // A short lateDelay keeps the late rows quick while the delayed reply still arrives well within
  // PATIENCE.
  options.lateDelay = std::chrono::milliseconds{50};
  StartSimulator(options);
  // Starting at +5 lets a row tell whether its write of +6 took effect despite the fault.
  ASSERT_EQ(sim->SetValue({1, 23}, "+5"), WriteResult::Accepted);
  const LineFaultCase& c = GetParam();
  std::string error;
  // Target "1" makes the order strike exactly one exchange.
  const std::optional<FaultOrder> order = ParseFaultOrder(c.kind, "1", &error);
  ASSERT_TRUE(order) << error;
  sim->InjectFault(*order);

  EXPECT_EQ(Exchange(c.request), c.reply);
  EXPECT_EQ(sim->ValueText({1, 23}), c.valueAfter);
  // With the fault used up, the next read must be clean and show valueAfter.
  EXPECT_EQ(Exchange(ReadRequest("01.23")), ReadReplyFrame("01.23", c.valueAfter));
}

// The clean reply to a read of 01.23 holding +5, which the late, bad_check and cut rows compare
// against or derive from.
const std::string READ_REPLY = ReadReplyFrame("01.23", "+5");

// Silence and nak on a write leave 01.23 at +5, while garbage, late and cut leave +6, because only
// the answer was spoiled. bad_check flips the lowest bit of the final check byte. The cut read
// keeps 4 of the 9 reply bytes (STX, four digits, +5, ETX, check; 9 / 2 rounds down to 4), and
// cutting a one-byte ACK leaves nothing.
INSTANTIATE_TEST_SUITE_P(
    Kinds, LineFaults,
    ::testing::Values(
        LineFaultCase{"silent_read", "silence", ReadRequest("01.23"), "", "+5"},
        LineFaultCase{"silent_write", "silence", WriteRequest("01.23", "+6"), "", "+5"},
        LineFaultCase{"nak_read", "nak", ReadRequest("01.23"), Byte(NAK), "+5"},
        LineFaultCase{"nak_write", "nak", WriteRequest("01.23", "+6"), Byte(NAK), "+5"},
        LineFaultCase{"wrong_echo", "wrong-echo", ReadRequest("01.23"),
                      ReadReplyFrame("01.24", "+5"), "+5"},
        LineFaultCase{
            "bad_check", "bad-check", ReadRequest("01.23"),
            READ_REPLY.substr(0, READ_REPLY.size() - 1) + static_cast<char>(READ_REPLY.back() ^ 1),
            "+5"},
        LineFaultCase{"garbage", "garbage", ReadRequest("01.23"), GARBAGE_BYTES, "+5"},
        // The drive heard the write; only its answer is lost on the way back.
        LineFaultCase{"garbage_write", "garbage", WriteRequest("01.23", "+6"), GARBAGE_BYTES, "+6"},
        LineFaultCase{"late", "late", ReadRequest("01.23"), READ_REPLY, "+5"},
        LineFaultCase{"late_write", "late", WriteRequest("01.23", "+6"), Byte(ACK), "+6"},
        LineFaultCase{"cut", "cut", ReadRequest("01.23"), READ_REPLY.substr(0, 4), "+5"},
        LineFaultCase{"cut_write", "cut", WriteRequest("01.23", "+6"), "", "+6"}),
    [](const ::testing::TestParamInfo<LineFaultCase>& param) {
      // Rows are named by their name field, so names must be unique and use only letters, digits
      // and underscores, as gtest requires.
      return std::string(param.param.name);
    });

// A parameter-bound order outlives its count of one: 71.65 is refused twice while 01.23 passes,
// and only ClearFaults ends it.
TEST_F(Simulator, ParameterFaultsSpareOtherParametersUntilCleared) {
  StartSimulator();
  sim->InjectFault(FaultOrder{FaultKind::Nak, 1, ParameterId{71, 65}});
  EXPECT_EQ(Exchange(ReadRequest("71.65")), Byte(NAK));
  EXPECT_EQ(Exchange(ReadRequest("01.23")), ReadReplyFrame("01.23", "+0"));
  EXPECT_EQ(Exchange(ReadRequest("71.65")), Byte(NAK));
  sim->ClearFaults();
  EXPECT_EQ(Exchange(ReadRequest("71.65")), ReadReplyFrame("71.65", "+0"));
}

TEST_F(Simulator, TraceFileHoldsOneJsonLinePerExchange) {
  TempDir dir;
  SimulatorOptions options = NoPacing();
  options.tracePath = dir.File("trace.jsonl");
  StartSimulator(options);
  Exchange(WriteRequest("71.65", "+0"));
  // A read for address 3.3 goes unanswered but still yields a trace line, with an empty reply.
  Exchange(ReadRequest("02.10", "3.3"));

  std::ifstream in(options.tracePath);
  std::string first, second, third;
  ASSERT_TRUE(std::getline(in, first));
  ASSERT_TRUE(std::getline(in, second));
  // Two exchanges make exactly two lines, and nothing follows them.
  EXPECT_FALSE(std::getline(in, third));
  // Control bytes are written as names in angle brackets, so each JSON line stays printable.
  EXPECT_NE(first.find(R"("request": "<EOT>1111<STX>7165+0<ETX>=", "reply": "<ACK>"})"),
            std::string::npos)
      << first;
  EXPECT_NE(second.find(R"("request": "<EOT>33330210<ENQ>", "reply": ""})"), std::string::npos)
      << second;
  // Each line must begin with the timestamp field.
  EXPECT_EQ(first.rfind("{\"t\": ", 0), 0u) << first;
}

TEST_F(Simulator, KeepsTheLinkAndRemovesItWhenStopped) {
  TempDir dir;
  const std::string link = dir.File("drive");
  // A stale link exists before Start, and the simulator must repoint it rather than fail.
  ASSERT_EQ(symlink("/nonexistent/old-device", link.c_str()), 0);
  SimulatorOptions options = NoPacing();
  options.linkPath = link;
  StartSimulator(options);
  EXPECT_EQ(std::filesystem::read_symlink(link), sim->DevicePath());
  // Opening through the link proves it leads to the working device.
  OpenStation(link);
  EXPECT_EQ(Exchange(ReadRequest("00.01")), ReadReplyFrame("00.01", "+0"));

  std::string error;
  // A second Start on a running simulator must fail.
  EXPECT_FALSE(sim->Start(&error)) << "started twice";
  sim->Stop();
  // Stop may be called again once the simulator has stopped.
  sim->Stop();
  // symlink_status does not follow the link, so even a dangling link would still count as existing
  // here; it must be gone.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(link)));
}

// A station that dies holds no claim: the next one must be able to open the device, as it
// could a real one once the last descriptor closed.
TEST_F(Simulator, ExclusiveUseEndsWithTheStationsClose) {
  StartSimulator();
  // TIOCEXCL claims exclusive use of the device for the station's descriptor.
  ASSERT_EQ(ioctl(station, TIOCEXCL), 0);
  CloseStation();
  OpenStation(sim->DevicePath());  // as root this works even while claimed: ask the device
  // The claim's release may lag the close, so TIOCGEXCL is polled until it reports 0, the ioctl
  // fails, or PATIENCE runs out.
  const auto deadline = std::chrono::steady_clock::now() + PATIENCE;
  int claimed = 1;
  while (ioctl(station, TIOCGEXCL, &claimed) == 0 && claimed != 0 &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds{2});
  }
  EXPECT_EQ(claimed, 0) << "the claim of a closed station stayed";
  EXPECT_EQ(Exchange(ReadRequest("01.23")), ReadReplyFrame("01.23", "+0"));
}

// Start must refuse a regular file at linkPath and leave its content untouched.
TEST(SimulatorLink, RefusesToReplaceAFileThatIsNotALink) {
  TempDir dir;
  const std::string path = dir.File("precious");
  std::ofstream(path) << "data";
  SimulatorOptions options;
  options.linkPath = path;
  DriveSimulator sim(options);
  std::string error;
  EXPECT_FALSE(sim.Start(&error));
  EXPECT_NE(error.find("not a symbolic link"), std::string::npos) << error;
  std::ifstream in(path);
  std::string content;
  in >> content;
  EXPECT_EQ(content, "data");
}

TEST(SimulatorLink, LeavesALinkSomeoneElseRepointed) {
  TempDir dir;
  const std::string link = dir.File("drive");
  std::string error;
  ASSERT_TRUE(PointLinkAt(link, "/dev/pts/one", &error)) << error;
  ASSERT_TRUE(PointLinkAt(link, "/dev/pts/two", &error)) << error;
  // The link no longer points at the given target, so the removal leaves it alone.
  RemoveLinkTo(link, "/dev/pts/one");
  EXPECT_EQ(std::filesystem::read_symlink(link), "/dev/pts/two");
  // Given the target the link actually holds, the removal deletes it.
  RemoveLinkTo(link, "/dev/pts/two");
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(link)));
}

// The station's end sees the line hang up: a read fails or ends, or poll reports a hang-up.
bool HungUp(int fd) {
  const auto deadline = std::chrono::steady_clock::now() + PATIENCE;
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd p{fd, POLLIN, 0};
    // A poll timeout only loops again until the deadline.
    if (poll(&p, 1, 100) <= 0) continue;
    if ((p.revents & (POLLHUP | POLLERR)) != 0) return true;
    char c;
    // A read returning 0 or an error counts as a hang-up; a byte actually read is dropped and
    // polling continues.
    if (::read(fd, &c, 1) <= 0) return true;
  }
  return false;
}

TEST_F(Simulator, VanishedDeviceHangsUpAndLeavesNoLink) {
  TempDir dir;
  SimulatorOptions options = NoPacing();
  options.linkPath = dir.File("drive");
  StartSimulator(options);
  // Ten minutes away lasts far beyond the test, so the device stays absent throughout.
  sim->Vanish(std::chrono::minutes{10});
  EXPECT_TRUE(HungUp(station));
  // The first device's absence must be confirmed before the path and the link are checked.
  ASSERT_TRUE(sim->WaitForAbsence(1, PATIENCE));
  EXPECT_EQ(sim->DevicePath(), "");
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(options.linkPath)));
  // No second device may appear, because the long absence has only just begun.
  EXPECT_FALSE(sim->WaitForDevice(2, std::chrono::milliseconds{1}));
  sim->Stop();  // while away: must not wait for the device to come back
}

TEST_F(Simulator, VanishedDeviceComesBackBehindTheLink) {
  TempDir dir;
  SimulatorOptions options = NoPacing();
  options.linkPath = dir.File("drive");
  // Counts calls of onDeviceBack; exactly one return is expected.
  std::atomic<int> announced{0};
  options.onDeviceBack = [&](const std::string&) { ++announced; };
  StartSimulator(options);
  // The first device is generation 1, so its return after the absence is generation 2.
  ASSERT_EQ(sim->DeviceGeneration(), 1u);
  sim->Vanish(std::chrono::milliseconds{100});
  EXPECT_TRUE(HungUp(station));
  ASSERT_TRUE(sim->WaitForDevice(2, PATIENCE));
  EXPECT_EQ(announced.load(), 1);
  // After the return, the link must point at the new device path.
  EXPECT_EQ(std::filesystem::read_symlink(options.linkPath), sim->DevicePath());
  // The old descriptor was hung up, so the station reopens through the link to reach the new
  // device.
  OpenStation(options.linkPath);
  EXPECT_EQ(Exchange(ReadRequest("01.23")), ReadReplyFrame("01.23", "+0"));
}

// Counts its ticks into 10.01 and keeps a copy of every accepted write in 10.02.
class CountingProgram : public DriveProgram {
 public:
  // Copies the written parameter's raw value into 10.02, whatever parameter was written.
  void OnWrite(ParameterTable& table, ParameterId id) override {
    table.SetRaw({10, 2}, table.At(id).raw);
  }
  // A 2 ms period makes ticks come quickly enough for the test's polling loop.
  std::chrono::milliseconds TickPeriod() const override { return std::chrono::milliseconds{2}; }
  void Tick(ParameterTable& table, std::chrono::steady_clock::time_point) override {
    // Each tick adds one to the raw value of 10.01, which reads +0 before the first tick.
    table.SetRaw({10, 1}, table.At({10, 1}).raw + 1);
  }
};

TEST_F(Simulator, DriveProgramTicksAndHearsOfWrites) {
  SimulatorOptions options = NoPacing();
  options.program = std::make_shared<CountingProgram>();
  StartSimulator(options);
  EXPECT_EQ(Exchange(WriteRequest("20.20", "+77")), Byte(ACK));
  // OnWrite ran while the write was handled, so 10.02 already holds +77 once the ACK has been
  // read.
  EXPECT_EQ(sim->ValueText({10, 2}), "+77");
  const auto deadline = std::chrono::steady_clock::now() + PATIENCE;
  // Ticks follow their own schedule, so the test polls until 10.01 leaves +0 or PATIENCE runs out.
  while (sim->ValueText({10, 1}) == "+0" && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds{5});
  }
  EXPECT_NE(sim->ValueText({10, 1}), "+0") << "the program never ticked";
}

}  // namespace
}  // namespace windrel::sim
