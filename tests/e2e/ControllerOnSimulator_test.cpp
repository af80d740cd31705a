// The station's drive link against the simulator over a pseudo-terminal, with the line paced
// like the real one.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "CDriveController.h"
#include "CSerialPort.h"
#include "DriveParameters.h"
#include "DriveSimulator.h"
#include "TempDir.h"

namespace windrel {
namespace {

using namespace std::chrono_literals;
using sim::DriveSimulator;
using sim::FaultKind;
using sim::FaultOrder;
using sim::ParameterId;

// Bound on waiting for the simulator's trace, absence and device counts.
constexpr auto PATIENCE = 20s;

class ControllerOnSimulator : public ::testing::Test {
 protected:
  void SetUp() override {
    // The simulator gets parameter 02.10 missing, 03.01 read-only and 04.04 with one decimal
    // place, the drive setup the tests below rely on.
    sim::SimulatorOptions options;
    options.linkPath = dir.File("drive");
    simulator = std::make_unique<DriveSimulator>(options);
    simulator->MakeMissing({2, 10});
    simulator->MakeReadOnly({3, 1});
    ASSERT_TRUE(simulator->SetDecimals({4, 4}, 1));
    std::string error;
    ASSERT_TRUE(simulator->Start(&error)) << error;
    // OpenCom reports success as 1; the port opens the link path, not the device behind it.
    ASSERT_EQ(port.OpenCom(options.linkPath.c_str()), 1) << port.LastError();
  }

  void TearDown() override {
    // The port is closed before the simulator stops, so the link goes away only after the station
    // has let go of it.
    port.CloseCom();
    simulator->Stop();
  }

  // The value text read, or "<fault>" with the fault's description.
  std::string Read(const char* parameter) {
    // The extra zeroed byte keeps the text terminated when the controller fills all DATA_SIZE
    // bytes.
    unsigned char data[DATA_SIZE + 1] = {};
    if (!controller.ReadValue(SPINDLE_ADDRESS, parameter, data, DATA_SIZE)) {
      return std::string("<") + CDriveController::DescribeFault(controller.LastFault()) + ">";
    }
    return reinterpret_cast<const char*>(data);
  }

  std::string Write(const char* parameter, const std::string& value) {
    if (!controller.WriteValue(SPINDLE_ADDRESS, parameter,
                               reinterpret_cast<const unsigned char*>(value.data()),
                               static_cast<unsigned>(value.size()))) {
      return std::string("<") + CDriveController::DescribeFault(controller.LastFault()) + ">";
    }
    return "ok";
  }

  // Members are destroyed in reverse order, so the controller goes before the port it points to
  // and the temporary directory goes last.
  testing::TempDir dir;
  std::unique_ptr<DriveSimulator> simulator;
  CSerialPort port;
  CDriveController controller{&port};
};

TEST_F(ControllerOnSimulator, ReadsAndWritesValuesAsTheDriveKeepsThem) {
  EXPECT_EQ(Read("71.65"), "+0");
  EXPECT_EQ(Write("01.23", "-1"), "ok");
  EXPECT_EQ(Read("01.23"), "-1");
  EXPECT_EQ(Write("71.65", "+0"), "ok");
  EXPECT_EQ(Write("04.04", "-34.5"), "ok");
  EXPECT_EQ(Read("04.04"), "-34.5");
  // Checks the drive's own stored value, not only what the controller reads back.
  EXPECT_EQ(simulator->ValueText({1, 23}), "-1");
}

TEST_F(ControllerOnSimulator, DriveRefusalsComeBackAsTheirFaults) {
  EXPECT_EQ(Read("02.10"), "<parameter does not exist>");
  EXPECT_EQ(Write("02.10", "+1"), "<parameter does not exist>");
  EXPECT_EQ(Write("03.01", "+1"), "<negative acknowledge>");
  EXPECT_EQ(Write("01.23", "one"), "<negative acknowledge>");
  // A refused write leaves the value unchanged, still the +0 an untouched parameter reads as.
  EXPECT_EQ(Read("03.01"), "+0");
  EXPECT_EQ(Read("01.23"), "+0");
}

struct FaultCase {
  const char* name;
  FaultKind kind;
  bool write;
  const char* fault;  // what the station makes of it
  friend void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }
};

class InjectedFaults : public ControllerOnSimulator,
                       public ::testing::WithParamInterface<FaultCase> {};

TEST_P(InjectedFaults, FailTheExchangeWithoutHangingAndTheNextOneWorks) {
  const FaultCase& c = GetParam();
  // A known value before the fault gives the follow-up read something to compare against.
  ASSERT_EQ(simulator->SetValue({1, 23}, "+15"), sim::WriteResult::Accepted);
  // One fault of the case's kind, with no parameter given.
  simulator->InjectFault(FaultOrder{c.kind, 1, std::nullopt});
  const std::size_t before = simulator->Trace().size();

  const std::string result = c.write ? Write("01.23", "+16") : Read("01.23");
  EXPECT_EQ(result, std::string("<") + c.fault + ">");

  // A late reply is still on its way when the station gives up; the next exchange starts
  // once it has arrived, and must not take it for its own.
  ASSERT_TRUE(simulator->WaitForTrace(before + 1, PATIENCE));
  // Compared with whatever the simulator now holds, because a faulted write may or may not have
  // reached it.
  const std::string expected = simulator->ValueText({1, 23}).value_or("?");
  EXPECT_EQ(Read("01.23"), expected);
  // Writing +17 and reading it back shows the link recovered for both directions.
  EXPECT_EQ(Write("01.23", "+17"), "ok");
  EXPECT_EQ(Read("01.23"), "+17");
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, InjectedFaults,
    ::testing::Values(FaultCase{"silent_read", FaultKind::Silence, false, "no reply"},
                      FaultCase{"silent_write", FaultKind::Silence, true, "no reply"},
                      FaultCase{"nak_read", FaultKind::Nak, false, "negative acknowledge"},
                      FaultCase{"nak_write", FaultKind::Nak, true, "negative acknowledge"},
                      FaultCase{"wrong_echo", FaultKind::WrongEcho, false,
                                "wrong parameter echoed"},
                      FaultCase{"bad_check", FaultKind::BadCheck, false, "bad block check"},
                      FaultCase{"garbage_read", FaultKind::Garbage, false, "malformed reply"},
                      FaultCase{"garbage_write", FaultKind::Garbage, true, "malformed reply"},
                      FaultCase{"late_read", FaultKind::Late, false, "no reply"},
                      FaultCase{"late_write", FaultKind::Late, true, "no reply"},
                      FaultCase{"cut_read", FaultKind::CutShort, false, "malformed reply"},
                      FaultCase{"cut_write", FaultKind::CutShort, true, "no reply"}),
    [](const ::testing::TestParamInfo<FaultCase>& param) { return std::string(param.param.name); });

TEST_F(ControllerOnSimulator, CarriesOnWhenTheDeviceComesBackBehindTheLink) {
  ASSERT_EQ(Write("01.23", "+5"), "ok");
  // Ten minutes keeps the device away for the whole test.
  simulator->Vanish(10min);
  ASSERT_TRUE(simulator->WaitForAbsence(1, PATIENCE));
  // While the device is away every exchange fails, and none of them hangs.
  EXPECT_EQ(Read("01.23").front(), '<');
  EXPECT_EQ(Write("01.23", "+6").front(), '<');
  // By this exchange the station no longer has the port open.
  EXPECT_EQ(Read("01.23"), "<port not open>");

  simulator->Vanish(0ms);  // back at once, as a new device behind the same link
  // The second device the simulator has presented behind the link.
  ASSERT_TRUE(simulator->WaitForDevice(2, PATIENCE));
  // The port tries its device again at most once a second.
  const auto deadline = std::chrono::steady_clock::now() + PATIENCE;
  std::string value = Read("01.23");
  // Reads are retried every 50 ms until the old value +5 comes back or PATIENCE runs out; every
  // failed read must be a fault text, not a wrong value.
  while (value != "+5" && std::chrono::steady_clock::now() < deadline) {
    EXPECT_EQ(value.front(), '<') << value;
    std::this_thread::sleep_for(50ms);
    value = Read("01.23");
  }
  // +5 shows the value survived the device's return.
  EXPECT_EQ(value, "+5") << "the station never found the device again";
  EXPECT_EQ(Write("01.23", "+6"), "ok");
  EXPECT_EQ(Read("01.23"), "+6");
}

}  // namespace
}  // namespace windrel
