/*
 * Drives CDriveController::ReadValue against a pseudo-terminal peer that answers each read request
 * with scripted bytes, then checks the request sent, the fault recorded and what ended up in the
 * caller's buffer. A table of replies covers a good value, one split into delayed pieces, empty
 * and full-size data, and each kind of bad reply. Separate tests cover a buffer holding a longer
 * old value, a reply that arrives after the read gave up, the line's total and between-byte
 * time-outs, and a talk delay. On failure the buffer must keep its old bytes; on success the value
 * must be followed only by zeros.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "CaseNames.h"
#include "DriveLinkTest.h"
#include "DriveParameters.h"
#include "Frames.h"

namespace windrel {
namespace {

using std::chrono::milliseconds;
using test::Chunk;
using test::Ctl;
using test::ReadReplyFrame;
using test::ReadRequestFrame;

// One row of the reply table; value is compared only when fault is DriveFault::None.
struct ReadCase {
  const char* what;
  std::vector<Chunk> reply;
  DriveFault fault;
  const char* value;  // on success
};

// Lets gtest name a failing row by its description instead of dumping the chunk vector.
void PrintTo(const ReadCase& row, std::ostream* out) {
  *out << row.what;
}

class ReadValueTest : public test::DriveLinkTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(ReadValueTest, SendsTheRequestAndJudgesTheReply) {
  const ReadCase& c = GetParam();
  // 10 matches the read request's length (EOT, "1111", four parameter digits, ENQ), after which
  // the peer sends the row's chunks.
  peer.Serve({{10, c.reply}});
  unsigned char data[DATA_SIZE];
  // Prefilled with non-zero bytes so a failed read can be shown to leave the buffer untouched.
  std::memcpy(data, "old-value-xy", DATA_SIZE);

  const int result = drive.ReadValue(SPINDLE_ADDRESS, "01.23", data, DATA_SIZE);

  EXPECT_EQ(peer.Requests(), std::vector<std::string>{ReadRequestFrame("01.23")});
  EXPECT_EQ(drive.LastFault(), c.fault) << CDriveController::DescribeFault(drive.LastFault());
  if (c.fault == DriveFault::None) {
    EXPECT_EQ(result, 1);
    EXPECT_EQ(Text(data, DATA_SIZE), c.value);
    // Passing here proves the whole rest of the buffer is zeroed, not just a terminator placed
    // after the value.
    EXPECT_TRUE(ZeroBehindText(data, DATA_SIZE));
  } else {
    EXPECT_EQ(result, 0);
    EXPECT_EQ(std::memcmp(data, "old-value-xy", DATA_SIZE), 0) << "a failed read changed data";
  }
}

// In the pieces row the chunks add up to the whole 12-byte frame: STX and "01", then "23+15", then
// "00", then substr(10), which is ETX and the check byte, each piece 5 ms after the last. The
// wrong check byte '-' (0x2D) is one off the correct 0x2C that ComputeBcc gives for 01.23 with
// +1500.
INSTANTIATE_TEST_SUITE_P(
    Replies, ReadValueTest,
    ::testing::Values(
        ReadCase{"value", {{ReadReplyFrame("01.23", "+1500")}}, DriveFault::None, "+1500"},
        ReadCase{"value in pieces",
                 {{Ctl(STX) + "01"},
                  {"23+15", milliseconds(5)},
                  {"00", milliseconds(5)},
                  {ReadReplyFrame("01.23", "+1500").substr(10), milliseconds(5)}},
                 DriveFault::None,
                 "+1500"},
        ReadCase{"no data", {{ReadReplyFrame("01.23", "")}}, DriveFault::None, ""},
        ReadCase{"twelve characters fill the buffer",
                 {{ReadReplyFrame("01.23", "-12345.67890")}},
                 DriveFault::None,
                 "-12345.67890"},
        ReadCase{"thirteen characters do not fit",
                 {{ReadReplyFrame("01.23", "-12345.678901")}},
                 DriveFault::DataTooLong,
                 ""},
        ReadCase{"other parameter echoed",
                 {{ReadReplyFrame("01.24", "+1500")}},
                 DriveFault::WrongEcho,
                 ""},
        ReadCase{"negative acknowledge", {{Ctl(NAK)}}, DriveFault::NegativeAcknowledge, ""},
        ReadCase{"no such parameter", {{Ctl(EOT)}}, DriveFault::NoSuchParameter, ""},
        ReadCase{"silence", {}, DriveFault::NoReply, ""},
        ReadCase{"check byte wrong",
                 {{Ctl(STX) + "0123+1500" + Ctl(ETX) + "-"}},
                 DriveFault::BadBlockCheck,
                 ""},
        ReadCase{"garbage", {{"x0123+1500"}}, DriveFault::BadReply, ""},
        ReadCase{"cut short in the data", {{Ctl(STX) + "0123+15"}}, DriveFault::BadReply, ""},
        ReadCase{"cut short before the check",
                 {{Ctl(STX) + "0123+1500" + Ctl(ETX)}},
                 DriveFault::BadReply,
                 ""}),
    test::CaseName<ReadCase>);

using ReadValueMendTest = test::DriveLinkTest;

// The old bytes are "-987654.321" and a NUL; writing only "+7" and a terminator would leave the
// tail of the old value behind and fail the zero check.
TEST_F(ReadValueMendTest, NewShorterValuePassesOverAnOlderLongerOne) {
  peer.Serve({{10, {{ReadReplyFrame("71.65", "+7")}}}});
  unsigned char data[DATA_SIZE];
  std::memcpy(data, "-987654.321", 12);

  EXPECT_EQ(drive.ReadValue(SPINDLE_ADDRESS, "71.65", data, DATA_SIZE), 1)
      << CDriveController::DescribeFault(drive.LastFault());
  EXPECT_EQ(Text(data, DATA_SIZE), "+7");
  EXPECT_TRUE(ZeroBehindText(data, DATA_SIZE));
}

// A 19-byte read (12 data bytes plus STX, four digits, ETX and check) waits 290 ms in all, so a
// reply sent after 400 ms makes the first read fail with NoReply and then sits unread in the
// port's input. Getting +222 from the second read shows the stale +111 frame was not taken as its
// answer.
TEST_F(ReadValueMendTest, LateReplyDoesNotSpoilTheNextExchange) {
  const std::string late = ReadReplyFrame("01.23", "+111");
  // Later than the whole read time-out of a 19-byte read.
  peer.Serve({{10, {{late, milliseconds(400)}}}});
  unsigned char data[DATA_SIZE] = {};
  EXPECT_EQ(drive.ReadValue(SPINDLE_ADDRESS, "01.23", data, DATA_SIZE), 0);
  EXPECT_EQ(drive.LastFault(), DriveFault::NoReply);
  // Drains the first exchange's request so the check at the end sees only the second one.
  peer.Requests();
  // Waits until every byte of the late frame is buffered, so the second read really starts with
  // stale input waiting.
  ASSERT_TRUE(test::Eventually([&] { return port.InputWaiting() == late.size(); }))
      << "the late reply never reached the port";

  peer.Serve({{10, {{ReadReplyFrame("01.23", "+222")}}}});
  EXPECT_EQ(drive.ReadValue(SPINDLE_ADDRESS, "01.23", data, DATA_SIZE), 1)
      << CDriveController::DescribeFault(drive.LastFault());
  EXPECT_EQ(Text(data, DATA_SIZE), "+222");
  EXPECT_EQ(peer.Requests(), std::vector<std::string>{ReadRequestFrame("01.23")});
}

// The line's time-outs at their edges: a read ends on its total time for the bytes asked for,
// or 100 ms after a byte without another.
using ReadTimingTest = test::DriveLinkTest;

// 200 ms of silence before the reply is still inside the read's total time, so the read succeeds.
TEST_F(ReadTimingTest, ReplyThatStartsLateStillPasses) {
  // Well inside the 290 ms a 19-byte read waits in all.
  peer.Serve({{10, {{ReadReplyFrame("01.23", "+7"), milliseconds(200)}}}});
  unsigned char data[DATA_SIZE] = {};
  EXPECT_EQ(drive.ReadValue(SPINDLE_ADDRESS, "01.23", data, DATA_SIZE), 1)
      << drive.LastResult().Describe();
  EXPECT_EQ(Text(data, DATA_SIZE), "+7");
}

TEST_F(ReadTimingTest, GapInsideAReplyCutsIt) {
  // A large buffer makes the read's total time (over a second) no part of the outcome: only
  // the silence after "+1" ends it.
  constexpr unsigned SIZE = FRAME_SIZE - READ_REPLY_FRAMING_SIZE;
  const std::string reply = ReadReplyFrame("01.23", "+1500");
  // The first 7 bytes are STX, "0123" and "+1"; the rest follows 300 ms later, well past the 100
  // ms allowed between bytes, so the read ends on a partial frame and reports BadReply rather than
  // NoReply.
  peer.Serve({{10, {{reply.substr(0, 7)}, {reply.substr(7), milliseconds(300)}}}});
  unsigned char data[SIZE] = {};
  EXPECT_EQ(drive.ReadValue(SPINDLE_ADDRESS, "01.23", data, SIZE), 0);
  EXPECT_EQ(drive.LastFault(), DriveFault::BadReply) << drive.LastResult().Describe();
}

// The peer answers as soon as the request arrives, so the reply is already waiting during the talk
// delay and must still be read.
TEST_F(ReadValueMendTest, TalkDelayStillReadsAReplyThatCameDuringIt) {
  drive.TalkDelay = 30;
  peer.Serve({{10, {{ReadReplyFrame("02.10", "+5")}}}});
  unsigned char data[DATA_SIZE] = {};
  EXPECT_EQ(drive.ReadValue(SPINDLE_ADDRESS, "02.10", data, DATA_SIZE), 1);
  EXPECT_EQ(Text(data, DATA_SIZE), "+5");
}

}  // namespace
}  // namespace windrel
