// The drive link's results: the fault of an exchange and, where the port failed, its reason.
#include <gtest/gtest.h>

#include <thread>

#include "DriveLinkTest.h"
#include "DriveParameters.h"
#include "Frames.h"

namespace windrel {
namespace {

using test::Ctl;
using test::ReadReplyFrame;

class LinkResultTest : public test::DriveLinkTest {
 protected:
  DriveLink& link = drive;
  unsigned char data[DATA_SIZE] = {};
};

TEST_F(LinkResultTest, ReadThroughTheLinkGivesTheValue) {
  peer.Serve({{10, {{ReadReplyFrame("01.23", "+42")}}}});
  const LinkResult result = link.Read(SPINDLE_ADDRESS, "01.23", data, DATA_SIZE);
  EXPECT_TRUE(result.Ok()) << result.Describe();
  EXPECT_EQ(Text(data, DATA_SIZE), "+42");
}

TEST_F(LinkResultTest, WriteThroughTheLinkSendsTheValueText) {
  peer.Serve({{14, {{Ctl(ACK)}}}});
  EXPECT_TRUE(link.Write(SPINDLE_ADDRESS, "71.65", "+0").Ok());
  EXPECT_EQ(peer.Requests(),
            std::vector<std::string>{Ctl(EOT) + "1111" + Ctl(STX) + "7165+0" + Ctl(ETX) + "="});
}

TEST_F(LinkResultTest, DriveFaultsCarryNoSystemReason) {
  peer.Serve({{14, {{Ctl(NAK)}}}});
  const LinkResult result = link.Write(SPINDLE_ADDRESS, "71.65", "+0");
  EXPECT_EQ(result.fault, DriveFault::NegativeAcknowledge);
  EXPECT_EQ(result.reason, "");
  EXPECT_EQ(result.Describe(), "negative acknowledge");
}

TEST_F(LinkResultTest, ValueLongerThanAFrameFailsWithoutBeingSent) {
  EXPECT_EQ(link.Write(SPINDLE_ADDRESS, "01.23", std::string(MAX_WRITE_DATA + 1, '7')).fault,
            DriveFault::DataTooLong);
  peer.Serve({{10, {{ReadReplyFrame("01.23", "+1")}}}});
  EXPECT_TRUE(link.Read(SPINDLE_ADDRESS, "01.23", data, DATA_SIZE).Ok());
  EXPECT_EQ(peer.Requests(), std::vector<std::string>{test::ReadRequestFrame("01.23")});
}

TEST_F(LinkResultTest, DeviceGoneGivesTheSystemsReasonAndNoStaleOneLater) {
  peer.Serve({{10, {}, /*vanish=*/true}});
  const LinkResult gone = link.Read(SPINDLE_ADDRESS, "01.23", data, DATA_SIZE);
  EXPECT_EQ(gone.fault, DriveFault::NoReply);
  EXPECT_NE(gone.reason.find("device " + peer.Link() + " went away"), std::string::npos)
      << gone.reason;
  EXPECT_EQ(gone.Describe(), "no reply: " + gone.reason);
  EXPECT_EQ(drive.LastResult().reason, gone.reason);
  EXPECT_EQ(drive.LastFault(), DriveFault::NoReply);

  // Until the device is back, every exchange says why the port is not open.
  port.SetReopenInterval(std::chrono::hours(1));
  const LinkResult closed = link.Write(SPINDLE_ADDRESS, "01.23", "+1");
  EXPECT_EQ(closed.fault, DriveFault::PortNotOpen);
  EXPECT_NE(closed.reason.find("went away"), std::string::npos) << closed.reason;

  // Once it is back, a silent drive is just silent: the old reason is gone with the fault.
  peer.Reappear();
  port.SetReopenInterval(std::chrono::milliseconds(0));
  const LinkResult silent = link.Read(SPINDLE_ADDRESS, "01.23", data, DATA_SIZE);
  EXPECT_EQ(silent.fault, DriveFault::NoReply);
  EXPECT_EQ(silent.reason, "");
}

TEST(LinkResultOpenTest, PortThatNeverOpenedGivesTheReasonOfTheOpen) {
  test::PtyPeer peer;  // for its temporary folder
  const std::string missing = peer.Folder() + "/no-such-tty";
  CSerialPort port;
  ASSERT_EQ(port.OpenCom(missing.c_str()), 0);
  CDriveController drive(&port);
  unsigned char data[DATA_SIZE] = {};

  const LinkResult result = drive.Read(SPINDLE_ADDRESS, "01.23", data, DATA_SIZE);
  EXPECT_EQ(result.fault, DriveFault::PortNotOpen);
  EXPECT_EQ(result.Describe(),
            "port not open: cannot open " + missing + ": No such file or directory");
  // The 1/0 form reports the same fault and keeps the reason for whoever asks.
  EXPECT_EQ(
      drive.WriteValue(SPINDLE_ADDRESS, "01.23", reinterpret_cast<const unsigned char*>("+1"), 2),
      0);
  EXPECT_EQ(drive.LastResult().Describe(), result.Describe());
}

TEST(LinkResultOpenTest, NoPortAtAllSaysSo) {
  CDriveController drive(nullptr);
  const LinkResult result = drive.Write(SPINDLE_ADDRESS, "01.23", "+1");
  EXPECT_EQ(result.fault, DriveFault::PortNotOpen);
  EXPECT_NE(result.reason, "");
  drive.Flush();  // nothing to flush, and nothing to crash on
}

}  // namespace
}  // namespace windrel
