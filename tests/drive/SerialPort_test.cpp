/*
 * Tests CSerialPort against a PtyPeer. A read gathers what arrives until the line falls silent and
 * succeeds even with nothing, and a second opener is refused while the first holds the device.
 * Close and flush on a closed port report failure, and a port that was closed on purpose or never
 * opened stays closed. A line observer is checked to see the sent request and the gathered reply
 * as one event each, numbered and in time order. SetUp opens the peer's link for every fixture
 * test.
 */
#include "CSerialPort.h"

#include <gtest/gtest.h>

#include <fstream>

#include "CDriveController.h"
#include "DriveParameters.h"
#include "Frames.h"
#include "PtyPeer.h"

namespace windrel {
namespace {

// Casts text for the port calls, which take unsigned bytes.
const unsigned char* Bytes(const char* text) {
  return reinterpret_cast<const unsigned char*>(text);
}

class SerialPortTest : public ::testing::Test {
 protected:
  // ASSERT in SetUp skips the test body when the open fails and prints the port's reason.
  void SetUp() override { ASSERT_EQ(port.OpenCom(peer.Link().c_str()), 1) << port.LastError(); }

  test::PtyPeer peer;
  CSerialPort port;
};

TEST_F(SerialPortTest, ReadKeepsWhatArrivedBeforeTheLineFellSilent) {
  // The peer waits for one byte and then sends three.
  peer.Serve({{1, {{"abc"}}}});
  ASSERT_EQ(port.WriteCom(Bytes("?"), 1), 1);
  unsigned char buffer[10] = {};
  // ReadCom returns 1 for success and the count comes from BytesRead: 3 of a 10-byte buffer, so
  // the read ended on silence and not on a full buffer.
  EXPECT_EQ(port.ReadCom(buffer, sizeof buffer), 1);
  EXPECT_EQ(port.BytesRead(), 3u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 3), "abc");
  EXPECT_EQ(peer.Requests(), std::vector<std::string>{"?"});
}

TEST_F(SerialPortTest, ReadOfASilentLineSucceedsWithNothing) {
  unsigned char buffer[5] = {};
  // No script is served, so nothing arrives, yet the read still succeeds with 0 bytes.
  EXPECT_EQ(port.ReadCom(buffer, sizeof buffer), 1);
  EXPECT_EQ(port.BytesRead(), 0u);
}

TEST_F(SerialPortTest, SecondOpenerIsRefusedUntilTheFirstCloses) {
  CSerialPort other;
  // The refusal message names the link path that was tried.
  EXPECT_EQ(other.OpenCom(peer.Link().c_str()), 0);
  EXPECT_FALSE(other.IsOpen());
  EXPECT_NE(other.LastError().find(peer.Link()), std::string::npos) << other.LastError();

  EXPECT_EQ(port.CloseCom(), 1);
  // Once the first port has closed, the same CSerialPort that was refused can open the device.
  EXPECT_EQ(other.OpenCom(peer.Link().c_str()), 1) << other.LastError();
}

TEST_F(SerialPortTest, ClosingTwiceReportsTheSecondAsFailure) {
  EXPECT_EQ(port.FlushCom(), 1);
  EXPECT_EQ(port.CloseCom(), 1);
  EXPECT_FALSE(port.IsOpen());
  // Both calls return 0 on a port that is already closed.
  EXPECT_EQ(port.CloseCom(), 0);
  EXPECT_EQ(port.FlushCom(), 0);
}

TEST_F(SerialPortTest, PortClosedOnPurposeIsNotReopened) {
  // A zero interval would allow an immediate reopen, so the failure that follows comes from the
  // deliberate close and not from timing.
  port.SetReopenInterval(std::chrono::milliseconds(0));
  ASSERT_EQ(port.CloseCom(), 1);
  CDriveController drive(&port);
  unsigned char data[DATA_SIZE] = {};
  EXPECT_EQ(drive.ReadValue(SPINDLE_ADDRESS, "01.23", data, DATA_SIZE), 0);
  EXPECT_EQ(drive.LastFault(), DriveFault::PortNotOpen);
  EXPECT_FALSE(port.IsOpen());
}

// What an observer of the line keeps: the direction and bytes of each attempt, and its times.
struct SeenAttempt {
  LineDirection direction;
  std::string bytes;
  int attempt;
  std::chrono::steady_clock::time_point began, ended;
};

TEST_F(SerialPortTest, ObserverSeesEachFrameOfAnExchangeInOrder) {
  const std::string reply = test::ReadReplyFrame("01.23", "+1");
  struct Case {
    const char* name;
    std::vector<test::Chunk> answer;
    std::string received;
  };
  // The reply in two pieces is still one received frame: what the read gathered.
  for (const Case& c : {Case{"whole", {{reply}}, reply},
                        Case{"in pieces", {{reply.substr(0, 3)}, {reply.substr(3)}}, reply},
                        Case{"silent", {}, ""}}) {
    SCOPED_TRACE(c.name);
    std::vector<SeenAttempt> seen;
    // The observer is replaced on each pass and captures that pass's seen by reference.
    port.SetLineObserver([&](const LineEvent& event) {
      seen.push_back(
          {event.direction, std::string(event.bytes), event.attempt, event.began, event.ended});
    });
    peer.Serve({{10, c.answer}});
    CDriveController drive(&port);
    unsigned char data[DATA_SIZE] = {};
    drive.ReadValue(SPINDLE_ADDRESS, "01.23", data, DATA_SIZE);
    // Requests joins the peer's thread, so the next pass's Serve starts from a finished script.
    peer.Requests();

    // Exactly two events even when the reply came in pieces, because the read reports everything
    // it gathered as one event.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].direction, LineDirection::Sent);
    EXPECT_EQ(seen[0].bytes, test::ReadRequestFrame("01.23"));
    EXPECT_EQ(seen[1].direction, LineDirection::Received);
    // For the silent case, the received event still occurs but carries no bytes.
    EXPECT_EQ(seen[1].bytes, c.received);
    for (const SeenAttempt& attempt : seen) {
      EXPECT_EQ(attempt.attempt, 1);
      EXPECT_LE(attempt.began, attempt.ended);
    }
    // The request finished before the read of the reply began.
    EXPECT_LE(seen[0].ended, seen[1].began);
  }
}

TEST(SerialPortOpenTest, SomethingThatIsNoTerminalIsRefusedAndLeftClosed) {
  test::PtyPeer peer;  // for its temporary folder
  const std::string file = peer.Folder() + "/plain-file";
  // The temporary stream writes the file and closes it at the end of the statement, before the
  // open is tried.
  std::ofstream(file) << "not a serial port";

  CSerialPort port;
  // A regular file is not a terminal, so it is refused and the port stays closed.
  EXPECT_EQ(port.OpenCom(file.c_str()), 0);
  EXPECT_FALSE(port.IsOpen());
  EXPECT_NE(port.LastError().find("cannot open " + file + ": not a serial port"), std::string::npos)
      << port.LastError();
  // A port whose open was refused also refuses writes.
  EXPECT_EQ(port.WriteCom(Bytes("x"), 1), 0);
}

TEST(NoPortTest, EveryExchangeFailsAtOnce) {
  CSerialPort never;
  CDriveController onClosedPort(&never);
  CDriveController withoutPort(nullptr);
  for (CDriveController* drive : {&onClosedPort, &withoutPort}) {
    unsigned char data[DATA_SIZE] = {};
    EXPECT_EQ(drive->ReadValue(SPINDLE_ADDRESS, "01.23", data, DATA_SIZE), 0);
    EXPECT_EQ(drive->LastFault(), DriveFault::PortNotOpen);
    EXPECT_EQ(drive->WriteValue(SPINDLE_ADDRESS, "01.23", Bytes("+1"), 2), 0);
    EXPECT_EQ(drive->LastFault(), DriveFault::PortNotOpen);
  }
  // A port that was never opened reports this fixed text.
  EXPECT_EQ(never.LastError(), "no port open");
}

}  // namespace
}  // namespace windrel
