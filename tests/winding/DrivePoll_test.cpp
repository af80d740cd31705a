// The drive tick's polling: live values, the SYPT error register, and the order of a tick.
#include <gtest/gtest.h>

#include "DriveTestSupport.h"
#include "DriveTick.h"
#include "RunCoil.h"

namespace windrel::testing {
namespace {

// Each test starts from known replies: every polled parameter reads "0", the error register " 0",
// the current row "-1" and coil complete "0". A poll in a test that sets nothing else therefore
// reads these values.
class DrivePollTest : public DriveTest {
 protected:
  DrivePollTest() {
    for (const char* p : kPolled) link.SetValue(p, "0");
    link.SetValue(kError, " 0");
    link.SetValue(kCurrentRow, "-1");
    link.SetValue(kCoilComplete, "0");
  }
  // Runs one PollPass and then copies its live values into state, as a tick does. Tests can then
  // check both the shown text and the stored numbers.
  PollResult Poll() {
    PollResult result = PollPass(access, recipe);
    TakeLiveValues(result, state);
    return result;
  }
};

// control indexes both kPolled and PollResult::fields, so one number picks the parameter to answer
// and the field to check.
struct FieldCase {
  int control;  // 0..4
  const char* reply;
  const char* shown;
};

// The cases trace each field's scaling. Field 0 divides by ten with one decimal (1234 → 123.4).
// Field 1 does the same and keeps the sign. Field 2 drops any fraction (7.9 → 7). Field 3 divides
// by a thousand with three decimals. Field 4 divides by a hundred with two decimals, and a leading
// plus and zeros are accepted (+00375 → 3.75).
TEST_F(DrivePollTest, LiveValuesAreShownInTheirFormats) {
  const FieldCase cases[] = {
      {0, "1234", "123.4"},
      {0, "1235", "123.5"},
      {0, "1234.5", "123.4"},  // 123.45 is held as the
                               // float just below it
      {1, "-75", "-7.5"},
      {2, "7", "7"},
      {2, "7.9", "7"},
      {3, "12500", "12.500"},
      {4, "-250", "-2.50"},
      {4, "0", "0.00"},
      {4, "+00375", "3.75"},
  };
  for (const FieldCase& c : cases) {
    SCOPED_TRACE(c.reply);
    // Only this case's parameter is rewritten; values left by earlier cases stay on the link but
    // are not checked.
    link.SetValue(kPolled[c.control], c.reply);
    EXPECT_EQ(Poll().fields[static_cast<std::size_t>(c.control)], c.shown);
  }
}

// A position of 12500 gives slider 1250 and a stored position of 12.5. A speed of -250 gives
// motion 0, 250 gives 1 and 0 gives -1, and the recipe's copy of the motion follows the result.
TEST_F(DrivePollTest, TraversePositionMovesTheSliderAndSpeedGivesTheMotion) {
  link.SetValue(kPolled[3], "12500");
  link.SetValue(kPolled[4], "-250");
  PollResult result = Poll();
  EXPECT_EQ(result.sliderPosition, 1250);
  EXPECT_FLOAT_EQ(state.TraversePosition, 12.5f);
  EXPECT_EQ(result.traverseMotion, 0);
  EXPECT_EQ(recipe.TraverseMotion, 0);
  link.SetValue(kPolled[4], "250");
  EXPECT_EQ(Poll().traverseMotion, 1);
  link.SetValue(kPolled[4], "0");
  EXPECT_EQ(Poll().traverseMotion, -1);
}

// The first poll stores 150.0 and 2.5. After the reads fail, the fields show "error" but state
// keeps those values, while the motion still drops to -1.
TEST_F(DrivePollTest, AFailedReadShowsErrorAndKeepsTheValue) {
  link.SetValue(kPolled[0], "1500");
  link.SetValue(kPolled[4], "250");
  Poll();
  link.Fail(FailRule::Read(kPolled[0]));
  link.Fail(FailRule::Read(kPolled[4]));
  const PollResult result = Poll();
  EXPECT_EQ(result.fields[0], "error");
  EXPECT_EQ(result.fields[4], "error");
  EXPECT_EQ(result.fields[1], "0.0");
  EXPECT_FLOAT_EQ(state.SpindleSpeed, 150.0f);
  EXPECT_FLOAT_EQ(state.TraverseSpeed, 2.5f);
  EXPECT_EQ(result.traverseMotion, -1);
}

// Twelve-character replies would leave stray characters in any buffer that was not cleared. The
// transfer runs first so the tick polls and sends rather than only pulsing. Eight reads follow:
// 02.01 to 02.05, 03.04, 06.30 and 71.65.
TEST_F(DrivePollTest, EveryReadGetsAClearedBuffer) {
  // Long replies first, so a reused buffer would still hold their characters.
  for (const char* p : kPolled) link.SetValue(p, "123456789.12");
  link.SetValue(kError, "000000000000");
  link.SetValue(kCurrentRow, "2");
  SetRows(9);
  RunCoilTransfer(access, recipe);
  link.ClearExchanges();
  state.DrivePollingEnabled = 1;
  DriveTick(access, true, recipe, state, pulse);
  int reads = 0;
  for (const Exchange& e : link.Exchanges()) {
    if (e.kind != ExchangeKind::Read) continue;
    ++reads;
    EXPECT_TRUE(e.bufferCleared) << e;
  }
  EXPECT_EQ(reads, 8);
}

// Error 3 gives one reset write of " 0", and the hook checks the message is not yet out at that
// write. The second poll reads the reset value and adds no message.
TEST_F(DrivePollTest, SyptErrorIsResetBeforeTheMessageAndShownOnce) {
  link.SetValue(kError, "3");
  link.SetAfterExchange([this](const Exchange& e) {
    // The message must not be out before the reset is.
    if (e.kind == ExchangeKind::Write && e.parameter == kError) {
      EXPECT_TRUE(sink.messages.empty());
    }
  });
  const PollResult result = Poll();
  EXPECT_EQ(result.syptErrorCode, 3);
  EXPECT_EQ(sink.messages,
            std::vector<std::string>{"The Unidrive SYPT program has reported error code: 3."});
  EXPECT_EQ(link.Writes(), std::vector<std::string>{W(kError, " 0")});
  Poll();  // the register now reads " 0"
  EXPECT_EQ(sink.messages.size(), 1u);
}

// Negative values, a padded zero and 0.4 all count as no error: no message and no reset write.
TEST_F(DrivePollTest, ZeroOrNegativeErrorShowsNothing) {
  for (const char* reply : {"0", "-2", " 0", "0.4"}) {
    link.SetValue(kError, reply);
    Poll();
  }
  EXPECT_TRUE(sink.messages.empty());
  EXPECT_TRUE(link.Writes().empty());
}

// A failed reset write does not suppress the message; it leaves exactly one code in the debug log.
TEST_F(DrivePollTest, AFailedResetIsLoggedAndTheMessageStillShown) {
  link.SetValue(kError, "12");
  link.Fail(FailRule::Write(kError));
  DebugLogCapture log;
  Poll();
  EXPECT_EQ(sink.messages.size(), 1u);
  EXPECT_EQ(log.Codes(), std::vector<std::string>{RegisterWriteCode(23, false)});
}

TEST_F(DrivePollTest, TickOrderWithPollingOn) {
  state.DrivePollingEnabled = 1;
  SetRows(10);
  recipe.RowsSent = 4;
  link.SetValue(kCurrentRow, "1");
  DriveTick(access, true, recipe, state, pulse);
  std::vector<std::string> order;
  for (const Exchange& e : link.Exchanges()) {
    switch (e.kind) {
      case ExchangeKind::Flush:
        order.push_back("flush");
        break;
      case ExchangeKind::Read:
        order.push_back("read " + e.parameter);
        break;
      case ExchangeKind::Write:
        // Only 06.01 is kept among the 06.xx writes, so the row being sent shows as one write.
        if (e.parameter.rfind("06.", 0) != 0 || e.parameter == "06.01") {
          order.push_back("write " + e.parameter + " " + e.value);
        }
        break;
    }
  }
  const std::vector<std::string> expected = {"flush",
                                             "read 02.01",
                                             "read 02.02",
                                             "read 02.03",
                                             "read 02.04",
                                             "read 02.05",
                                             "read 03.04",
                                             "flush",
                                             "read 06.30",
                                             "flush",  // SendGridRow flushes first
                                             "write 06.01 +140",
                                             "write 03.03 +1",
                                             "read 71.65"};
  EXPECT_EQ(order, expected);
}

// Before RUN COIL, and with polling left off, a tick reads only coil complete and writes the
// pulse.
TEST_F(DrivePollTest, BeforeRunCoilOnlyThePulseRuns) {
  DriveTick(access, true, recipe, state, pulse);
  EXPECT_EQ(link.Reads(), std::vector<std::string>{kCoilComplete});
  EXPECT_EQ(link.Writes(), std::vector<std::string>{W(kPulse, "+1")});
}

// Without associations nothing is exchanged, even with polling on, and ProgramPulse stays 0.
TEST_F(DrivePollTest, WithoutAssociationsTheTickDoesNothing) {
  state.DrivePollingEnabled = 1;
  const DriveTickResult result = DriveTick(access, false, recipe, state, pulse);
  EXPECT_TRUE(link.Exchanges().empty());
  EXPECT_FALSE(result.polled);
  EXPECT_EQ(pulse.ProgramPulse, 0);
}

struct ArrowCase {
  int motion;
  bool phaseOn;
  ArrowVisibility shown;
};

TEST(TraverseArrows, BlinkByDirection) {
  // When the phase is off, motions -1, 0 and 1 hide both arrows. When it is on, -1 shows both, 0
  // the first and 1 the second. Motion 2 shows both in either phase.
  const ArrowCase cases[] = {
      {-1, true, {true, true}},   {-1, false, {false, false}}, {0, true, {true, false}},
      {0, false, {false, false}}, {1, true, {false, true}},    {1, false, {false, false}},
      {2, true, {true, true}},    {2, false, {true, true}},
  };
  for (const ArrowCase& c : cases) {
    EXPECT_EQ(TraverseArrows(c.motion, c.phaseOn), c.shown) << c.motion << " " << c.phaseOn;
  }
}

TEST(TraverseArrows, TheFirstTickHidesThenThePhaseAlternates) {
  // A fresh blink starts with the arrows hidden, so the first tick shows nothing.
  ArrowBlink blink;
  EXPECT_EQ(blink.Tick(-1), (ArrowVisibility{false, false}));
  EXPECT_EQ(blink.Tick(-1), (ArrowVisibility{true, true}));
  EXPECT_EQ(blink.Tick(-1), (ArrowVisibility{false, false}));
}

}  // namespace
}  // namespace windrel::testing
