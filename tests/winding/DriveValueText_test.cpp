// The texts the station writes to the drive, and what it makes of the drive's replies.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "DriveAccess.h"
#include "DriveValueText.h"
#include "ReplyNormalise.h"
#include "SendGridRow.h"

namespace windrel {
namespace {

// One row of the scaling table: the float field, the factor it is multiplied by, and the exact
// text expected back.
struct ScaledCase {
  float field;
  float scale;
  const char* text;
};

TEST(ScaledText, TruncatesTowardZeroAndTakesTheSignFromTheField) {
  // The product is truncated, never rounded. For example, 0.0123f is stored as slightly less than
  // 0.0123, so times 10000 it gives 122.99…, which becomes "+122". Out-of-range products clamp to
  // the int32 limits.
  const ScaledCase cases[] = {
      {12.5f, 10, "+125"},
      {0.0123f, 10000, "+122"},  // 0.0123 is held just below
      {300.0f, 10, "+3000"},
      {45.5f, 10, "+455"},
      {1.25f, 1000, "+1250"},
      {-1.5f, 10, "-15"},
      {-0.05f, 10, "0"},  // product truncates to 0, field negative:
                          // no sign
      {-1.5f, 1000, "-1500"},
      {12.25f, 1000, "+12250"},
      {0.0f, 1000, "+0"},
      {2.0004f, 1000, "+2000"},
      {-0.0004f, 1000, "0"},
      {2.5f, 1000, "+2500"},
      {1e30f, 1000, "+2147483647"},  // saturates instead of overflowing
      {-1e30f, 10, "-2147483648"},
  };
  for (const ScaledCase& c : cases) {
    // The streamed field and factor make a failing case identifiable without knowing its position
    // in the table.
    EXPECT_EQ(ScaledText(c.field, c.scale), c.text) << c.field << " x " << c.scale;
  }
  // NaN gives the unsigned "0", the same as a negative field whose product truncates to zero. A
  // zero field gives "+0" instead.
  EXPECT_EQ(ScaledText(std::numeric_limits<float>::quiet_NaN(), 10), "0");
}

TEST(SignedText, PlusForZeroAndAboveOwnSignBelow) {
  EXPECT_EQ(SignedText(32000), "+32000");
  EXPECT_EQ(SignedText(0), "+0");
  EXPECT_EQ(SignedText(-7), "-7");
}

// The five fields use the factors from the table above: 10, 10000, 10, 10 and 1000, in that order.
TEST(QueueRowTexts, ExampleRowOfTheRowQueue) {
  const RowTexts texts = QueueRowTexts({12.5f, 0.0123f, 300.0f, 45.5f, 1.25f});
  EXPECT_EQ(texts.field[0], "+125");
  EXPECT_EQ(texts.field[1], "+122");
  EXPECT_EQ(texts.field[2], "+3000");
  EXPECT_EQ(texts.field[3], "+455");
  EXPECT_EQ(texts.field[4], "+1250");
}

// Leading signs, zeros and spaces are dropped. Text after the digits is ignored, and text with no
// digits gives "0". A reply with a decimal point is padded to four places.
TEST(NormaliseReply, DecimalRepliesGetFourPlacesOthersBecomeIntegers) {
  const std::pair<const char*, const char*> cases[] = {
      {"1234", "1234"},        {"+01234", "1234"},   {" 0", "0"},  {"-250", "-250"},
      {"1234.5", "1234.5000"}, {"1.0000", "1.0000"}, {"abc", "0"}, {"", "0"},
      {"12abc", "12"},         {"-0.5", "-0.5000"},
  };
  for (const auto& [reply, normalised] : cases) {
    EXPECT_EQ(NormaliseReply(reply), normalised) << '"' << reply << '"';
  }
  // ReplyInteger takes the whole part of a padded decimal reply.
  EXPECT_EQ(ReplyInteger("1.0000"), 1);
  EXPECT_EQ(ReplyInteger("2"), 2);
  EXPECT_DOUBLE_EQ(ReplyValue("1234.5"), 1234.5);
}

TEST(ReplyText, StopsAtTheBufferEndWithoutATerminator) {
  // Twelve non-zero bytes fill the buffer, so the length alone limits the text.
  const unsigned char full[12] = {'1', '2', '3', '4', '5', '6', '7', '8', '9', '0', '1', '2'};
  EXPECT_EQ(ReplyText(full, 12), "123456789012");
  // The unlisted bytes are zero, so the text stops after "42".
  const unsigned char shortReply[12] = {'4', '2'};
  EXPECT_EQ(ReplyText(shortReply, 12), "42");
}

// With the flag set, only the names DriveController and krmdata gain the prefix. mem_addr and i
// keep their plain form.
TEST(CodeText, WorkerTextsReachMembersThroughObjPtr) {
  EXPECT_EQ(CodeText("SendGridRow(&(DriveController), mem_addr, &(krmdata.RowData[i]))", true),
            "SendGridRow(&(ObjPtr->DriveController), mem_addr, &(ObjPtr->krmdata.RowData[i]))");
  EXPECT_EQ(RegisterWriteCode(11, false),
            "DriveController.WriteValue(SPINDLE_ADDRESS, (const UCHAR *) "
            "SystemAdminSetup.ControlData.Register[11].Data, data, strlen((char *)data))");
  EXPECT_EQ(RegisterWriteCode(11, true),
            "ObjPtr->DriveController.WriteValue(SPINDLE_ADDRESS, (const UCHAR *) "
            "ObjPtr->SystemAdminSetup.ControlData.Register[11].Data, data, strlen((char *)data))");
  // Already prefixed names stay as they are.
  EXPECT_EQ(CodeText("ObjPtr->DriveController.WriteValue()", true),
            "ObjPtr->DriveController.WriteValue()");
}

}  // namespace
}  // namespace windrel
