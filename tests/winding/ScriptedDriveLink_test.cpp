// The scripted drive the winding tests stand on: if it answered or failed the wrong exchange,
// those tests would prove nothing.
#include <gtest/gtest.h>

#include "ScriptedDriveLink.h"

namespace windrel::testing {
namespace {

// Replies come from the queue first ("1", then nullopt as a failure) and afterwards from the table
// value "7".
TEST(ScriptedDriveLink, AnswersFromQueueThenTableAndKeepsWrites) {
  ScriptedDriveLink link;
  link.SetValue("01.01", "7");
  link.QueueReplies("01.01", {"1", std::nullopt});
  unsigned char data[12] = {};
  std::vector<std::string> replies;
  for (int i = 0; i < 3; ++i) {
    std::fill(std::begin(data), std::end(data), 0);
    const LinkResult result = link.Read("1.1", "01.01", data, 12);
    replies.push_back(result.Ok() ? std::string(reinterpret_cast<char*>(data)) : "fail");
  }
  EXPECT_EQ(replies, (std::vector<std::string>{"1", "fail", "7"}));
  EXPECT_TRUE(link.Write("1.1", "01.01", "+9").Ok());
  // A successful write replaces the stored value that later reads return.
  EXPECT_EQ(link.Value("01.01"), "+9");
  // An address with no value fails as NoSuchParameter.
  EXPECT_EQ(link.Read("1.1", "09.99", data, 12).fault, DriveFault::NoSuchParameter);
}

TEST(ScriptedDriveLink, FailsTheChosenExchangesOnly) {
  ScriptedDriveLink link;
  link.Fail(
      FailRule::Write("02.02").Skip(1).Times(1).With(DriveFault::NegativeAcknowledge, "refused"));
  EXPECT_TRUE(link.Write("1.1", "02.02", "+1").Ok());
  const LinkResult refused = link.Write("1.1", "02.02", "+2");
  EXPECT_EQ(refused.fault, DriveFault::NegativeAcknowledge);
  EXPECT_EQ(refused.reason, "refused");
  EXPECT_TRUE(link.Write("1.1", "02.02", "+3").Ok());
  EXPECT_TRUE(link.Write("1.1", "02.03", "+4").Ok());
  EXPECT_EQ(link.Writes(),
            (std::vector<std::string>{"02.02=+1", "02.02=+2 (failed)", "02.02=+3", "02.03=+4"}));
  EXPECT_EQ(link.Value("02.02"), "+3");
}

// bufferCleared is true only when the whole buffer is zero at the call.
TEST(ScriptedDriveLink, RecordsWhetherTheReadBufferWasCleared) {
  ScriptedDriveLink link;
  link.SetValue("01.01", "5");
  unsigned char data[12] = {'x'};
  link.Read("1.1", "01.01", data, 12);
  data[5] = 0;
  link.Read("1.1", "01.01", data, 12);
  const auto exchanges = link.Exchanges();
  ASSERT_EQ(exchanges.size(), 2u);
  EXPECT_FALSE(exchanges[0].bufferCleared);
  // Zeroing byte 5 does not clear the "5" left at the start by the previous read.
  EXPECT_FALSE(exchanges[1].bufferCleared);  // "5" was left in it
  std::fill(std::begin(data), std::end(data), 0);
  link.Read("1.1", "01.01", data, 12);
  EXPECT_TRUE(link.Exchanges().back().bufferCleared);
}

}  // namespace
}  // namespace windrel::testing
