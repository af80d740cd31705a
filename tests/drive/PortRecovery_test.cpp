/*
 * Tests how CSerialPort recovers after its device disappears. A PtyPeer script closes the terminal
 * during an exchange, and the port closes and records why. A later exchange through
 * CDriveController reopens the port once the reopen interval has passed and the same symlink leads
 * to a terminal again. A port whose first open failed is not retried, even when its path later
 * becomes valid.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "DriveLinkTest.h"
#include "DriveParameters.h"
#include "Frames.h"

namespace windrel {
namespace {

using test::ReadReplyFrame;
using test::ReadRequestFrame;

class PortRecoveryTest : public test::DriveLinkTest {
 protected:
  // Returns ReadValue's 1 on success or 0 on failure; the value read lands in data.
  int Read(const char* parameter) {
    return drive.ReadValue(SPINDLE_ADDRESS, parameter, data, DATA_SIZE);
  }

  unsigned char data[DATA_SIZE] = {};
};

TEST_F(PortRecoveryTest, DeviceGoneMidReadIsReopenedByTheSamePath) {
  // The peer reads the 10-byte request and then closes the terminal without answering.
  peer.Serve({{10, {}, /*vanish=*/true}});
  EXPECT_EQ(Read("01.23"), 0);
  EXPECT_FALSE(port.IsOpen());
  EXPECT_NE(port.LastError().find("went away"), std::string::npos) << port.LastError();

  peer.Reappear();
  // Past the default interval between reopen attempts.
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  peer.Serve({{10, {{ReadReplyFrame("01.23", "+42")}}}});
  EXPECT_EQ(Read("01.23"), 1) << port.LastError();
  EXPECT_EQ(Text(data, DATA_SIZE), "+42");
  EXPECT_TRUE(port.IsOpen());
  // Device keeps the symlink path rather than its target, which is why the reopen reaches the new
  // terminal that Reappear linked in.
  EXPECT_EQ(port.Device(), peer.Link()) << "the link must not be resolved";
}

TEST_F(PortRecoveryTest, DeviceGoneBeforeAWriteFailsItAndClosesThePort) {
  // A step with a request length of zero closes the terminal at once, and Requests joins the
  // player so the close has happened before the write starts.
  peer.Serve({{0, {}, /*vanish=*/true}});
  peer.Requests();
  EXPECT_EQ(
      drive.WriteValue(SPINDLE_ADDRESS, "01.23", reinterpret_cast<const unsigned char*>("+1"), 2),
      0);
  // Losing the device before sending shows up as WriteFailed rather than NoReply.
  EXPECT_EQ(drive.LastFault(), DriveFault::WriteFailed);
  EXPECT_FALSE(port.IsOpen());
}

TEST_F(PortRecoveryTest, NoReopenBeforeTheIntervalHasPassed) {
  port.SetReopenInterval(std::chrono::hours(1));
  peer.Serve({{10, {}, /*vanish=*/true}});
  EXPECT_EQ(Read("01.23"), 0);
  peer.Reappear();

  // With a one-hour interval, the exchange after Reappear fails as PortNotOpen without trying to
  // reopen.
  EXPECT_EQ(Read("01.23"), 0);
  EXPECT_EQ(drive.LastFault(), DriveFault::PortNotOpen);
  EXPECT_FALSE(port.IsOpen());

  // Once the interval allows it, the first request the new device sees is the next one.
  port.SetReopenInterval(std::chrono::milliseconds(0));
  peer.Serve({{10, {{ReadReplyFrame("02.02", "+1")}}}});
  EXPECT_EQ(Read("02.02"), 1) << port.LastError();
  // Only the 02.02 request reached the new terminal, so the refused exchange sent nothing.
  EXPECT_EQ(peer.Requests(), std::vector<std::string>{ReadRequestFrame("02.02")});
}

TEST(StartupOpenTest, PortThatNeverOpenedIsNotRetried) {
  test::PtyPeer peer;
  const std::string later = peer.Folder() + "/later";
  CSerialPort port;
  port.SetReopenInterval(std::chrono::milliseconds(0));
  // The path does not exist yet, so the first open fails; the symlink created next would make it
  // valid.
  ASSERT_EQ(port.OpenCom(later.c_str()), 0);

  std::filesystem::create_symlink(std::filesystem::read_symlink(peer.Link()), later);
  CDriveController drive(&port);
  unsigned char data[DATA_SIZE] = {};
  // Even with a zero interval and a live target, the exchange fails as PortNotOpen, because a
  // failed first open is not retried.
  EXPECT_EQ(drive.ReadValue(SPINDLE_ADDRESS, "01.23", data, DATA_SIZE), 0);
  EXPECT_EQ(drive.LastFault(), DriveFault::PortNotOpen);
  EXPECT_FALSE(port.IsOpen());
}

}  // namespace
}  // namespace windrel
