/*
 * Checks the write side of CDriveController: the block check byte, the exact write frame sent, the
 * verdict drawn from each one-byte answer, the frame's data size limit and the fixed text of every
 * fault. The check-byte rows are worked values computed without a port; the write tests run
 * against the scripted pseudo-terminal from DriveLinkTest.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <set>

#include "CaseNames.h"
#include "DriveLinkTest.h"
#include "DriveParameters.h"
#include "Frames.h"

namespace windrel {
namespace {

using test::Chunk;
using test::Ctl;

// Views a string's bytes as the unsigned buffer the controller takes; the pointer is valid only
// while that string lives.
const unsigned char* Bytes(const std::string& text) {
  return reinterpret_cast<const unsigned char*>(text.data());
}

struct BccCase {
  const char* parameter;
  std::string data;
  unsigned char bcc;
};

// Prints the data as hex because some rows hold control bytes; std::dec is restored after each
// byte so later output is decimal again.
void PrintTo(const BccCase& row, std::ostream* out) {
  *out << row.parameter << " with";
  for (unsigned char c : row.data) *out << " 0x" << std::hex << static_cast<int>(c) << std::dec;
}

class ComputeBccTest : public ::testing::TestWithParam<BccCase> {};

TEST_P(ComputeBccTest, MatchesTheWorkedValues) {
  const BccCase& c = GetParam();
  CDriveController drive(nullptr);
  EXPECT_EQ(drive.ComputeBcc(c.parameter, Bytes(c.data), static_cast<unsigned>(c.data.size())),
            c.bcc);
}

INSTANTIATE_TEST_SUITE_P(Values, ComputeBccTest,
                         ::testing::Values(BccCase{"71.65", "+0", 0x3D},
                                           BccCase{"01.23", "+1500", 0x2C},
                                           BccCase{"01.23", "", 0x23},      // 0x03 raised by 32
                                           BccCase{"00.00", "\x1c", 0x3F},  // 31 raised by 32
                                           BccCase{"00.00", "#", 0x20}));   // exactly 32 stays

struct WriteCase {
  const char* what;
  std::vector<Chunk> answer;
  DriveFault fault;
};

void PrintTo(const WriteCase& row, std::ostream* out) {
  *out << row.what;
}

class WriteValueTest : public test::DriveLinkTest,
                       public ::testing::WithParamInterface<WriteCase> {};

TEST_P(WriteValueTest, SendsTheFrameAndJudgesTheAnswer) {
  const WriteCase& c = GetParam();
  // 14 is the write frame's length: EOT, "1111", STX, "7165+0", ETX and the check byte '='.
  peer.Serve({{14, c.answer}});

  const int result = drive.WriteValue(SPINDLE_ADDRESS, "71.65", Bytes("+0"), 2);

  EXPECT_EQ(peer.Requests(),
            std::vector<std::string>{Ctl(EOT) + "1111" + Ctl(STX) + "7165+0" + Ctl(ETX) + "="});
  // Any answer other than ACK makes WriteValue return 0.
  EXPECT_EQ(result, c.fault == DriveFault::None ? 1 : 0);
  EXPECT_EQ(drive.LastFault(), c.fault) << CDriveController::DescribeFault(drive.LastFault());
}

INSTANTIATE_TEST_SUITE_P(
    Answers, WriteValueTest,
    ::testing::Values(WriteCase{"Acknowledged", {{Ctl(ACK)}}, DriveFault::None},
                      WriteCase{"Refused", {{Ctl(NAK)}}, DriveFault::NegativeAcknowledge},
                      WriteCase{"NoSuchParameter", {{Ctl(EOT)}}, DriveFault::NoSuchParameter},
                      WriteCase{"Silence", {}, DriveFault::NoReply},
                      WriteCase{"OtherByte", {{"x"}}, DriveFault::BadReply}),
    test::CaseName<WriteCase>);

using WriteFrameTest = test::DriveLinkTest;

TEST_F(WriteFrameTest, EmptyDataStillMakesAWholeFrame) {
  // With no data the frame is 12 bytes and its check is 0x23, '#', as the empty-data check row
  // works out.
  peer.Serve({{12, {{Ctl(ACK)}}}});
  EXPECT_EQ(drive.WriteValue(SPINDLE_ADDRESS, "01.23", Bytes(""), 0), 1);
  EXPECT_EQ(peer.Requests(),
            std::vector<std::string>{Ctl(EOT) + "1111" + Ctl(STX) + "0123" + Ctl(ETX) + "#"});
}

// 88 data bytes fill the 100-byte frame: ten bytes before them (EOT, "1111", STX, four digits) and
// ETX and the check byte after.
TEST_F(WriteFrameTest, DataFillsTheFrameUpToItsSizeAndNoFurther) {
  const std::string fits(88, '7');
  const std::string tooLong(89, '7');

  EXPECT_EQ(drive.WriteValue(SPINDLE_ADDRESS, "01.23", Bytes(tooLong), 89), 0);
  EXPECT_EQ(drive.LastFault(), DriveFault::DataTooLong);

  // Whatever reaches the peer first must be the frame that fits: the long one
  // was never sent.
  peer.Serve({{100, {{Ctl(ACK)}}}});
  EXPECT_EQ(drive.WriteValue(SPINDLE_ADDRESS, "01.23", Bytes(fits), 88), 1)
      << CDriveController::DescribeFault(drive.LastFault());
  const auto requests = peer.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].substr(0, 10), Ctl(EOT) + "1111" + Ctl(STX) + "0123");
  EXPECT_EQ(requests[0].substr(10, 88), fits);
  // Index 98 is the 10 header bytes plus the 88 data bytes, where ETX must follow.
  EXPECT_EQ(requests[0][98], static_cast<char>(ETX));
}

// Descriptions must be non-empty and distinct across all ten faults, and the listed ones must
// match word for word.
TEST(DriveFaultTest, EachFaultHasItsOwnLine) {
  const DriveFault faults[] = {
      DriveFault::None,      DriveFault::PortNotOpen,         DriveFault::WriteFailed,
      DriveFault::NoReply,   DriveFault::NegativeAcknowledge, DriveFault::NoSuchParameter,
      DriveFault::WrongEcho, DriveFault::BadBlockCheck,       DriveFault::DataTooLong,
      DriveFault::BadReply};
  std::set<std::string> seen;
  for (DriveFault fault : faults) {
    const std::string line = CDriveController::DescribeFault(fault);
    EXPECT_FALSE(line.empty());
    EXPECT_TRUE(seen.insert(line).second) << "two faults read \"" << line << "\"";
  }
  // Tools and operators see these exact words.
  EXPECT_STREQ(CDriveController::DescribeFault(DriveFault::NoReply), "no reply");
  EXPECT_STREQ(CDriveController::DescribeFault(DriveFault::NegativeAcknowledge),
               "negative acknowledge");
  EXPECT_STREQ(CDriveController::DescribeFault(DriveFault::WrongEcho), "wrong parameter echoed");
  EXPECT_STREQ(CDriveController::DescribeFault(DriveFault::BadBlockCheck), "bad block check");
  EXPECT_STREQ(CDriveController::DescribeFault(DriveFault::NoSuchParameter),
               "parameter does not exist");
  EXPECT_STREQ(CDriveController::DescribeFault(DriveFault::PortNotOpen), "port not open");
}

}  // namespace
}  // namespace windrel
