// The start-up transfer: the drive program's registers put into a known state.
#include <gtest/gtest.h>

#include "DriveTestSupport.h"
#include "StartupTransfer.h"
#include "TensionList.h"

namespace windrel::testing {
namespace {

// The traverse limits are written times 1000, so -1.5 and 12.25 appear as "-1500" and "+12250".
class StartupTransferTest : public DriveTest {
 protected:
  StartupTransferTest() {
    setup.ControlData = associations;
    setup.ControlDataLoaded = 1;
    setup.TraverseMinPos = -1.5f;
    setup.TraverseMaxPos = 12.25f;
  }
  void Run() { StartupTransfer(access, setup, recipe); }

  static std::vector<std::string> Writes(std::initializer_list<std::vector<std::string>> groups) {
    std::vector<std::string> all;
    for (const auto& group : groups) all.insert(all.end(), group.begin(), group.end());
    return all;
  }
  // The 18 head writes are the limits, the pulse, five polled registers, the three cycle buttons,
  // 01.23 to 01.26, mode, layers and home.
  static std::vector<std::string> Head() {
    return {W(kMinPos, "-1500"),  W(kMaxPos, "+12250"), W(kPulse, "+1"),       W(kPolled[0], "+0"),
            W(kPolled[1], "+0"),  W(kPolled[2], "+0"),  W(kPolled[3], "+0"),   W(kPolled[4], "+0"),
            W(kCycleStart, "+0"), W(kCycleStop, "+0"),  W(kCycleResume, "+0"), W("01.23", "+0"),
            W("01.24", "+0"),     W("01.25", "+0"),     W("01.26", "+0"),      W(kMode, "+0"),
            W(kLayers, "+0"),     W(kHome, "+0")};
  }
  // The tail writes direction, a zero row count and current row -1. It then clears four queue
  // slots 5 addresses apart with five fields each, and ends with data-ready, home command and
  // error.
  static std::vector<std::string> Tail() {
    std::vector<std::string> tail = {W(kDirection, "+0"), W(kRows, "+0"), W(kCurrentRow, "-1")};
    for (const char* slot : {"06.01", "06.06", "06.11", "06.16"}) {
      for (const std::string& w : RowWrites(slot, {"+0", "+0", "+0", "+0", "+0"})) {
        tail.push_back(w);
      }
    }
    tail.insert(tail.end(), {W(kDataReady, "+0"), W(kHomeCommand, "+0"), W(kError, "+0")});
    return tail;
  }

  SystemSetup setup;
};

TEST_F(StartupTransferTest, WritesEveryRegisterInOrderWithTheTensionList) {
  recipe.NumCoils = 3;  // 05.10, 05.11, 05.12: exactly the list
  recipe.RowsSent = 7;
  recipe.QueueSlot = 2;
  recipe.RowToSend = 9;
  Run();
  const auto writes = link.Writes();
  // 47 writes: the head, three tensions, three header values, 20 slot fields and the last three.
  EXPECT_EQ(writes.size(), 18u + 3u + 3u + 20u + 3u);
  EXPECT_EQ(writes,
            Writes({Head(), {W("05.10", "+0"), W("05.11", "+0"), W("05.12", "+0")}, Tail()}));
  EXPECT_TRUE(sink.messages.empty());
  // The streaming counters are reset to 0, whatever values they held before.
  EXPECT_EQ(recipe.RowsSent, 0);
  EXPECT_EQ(recipe.QueueSlot, 0);
  EXPECT_EQ(recipe.RowToSend, 0);
  // The output is flushed first and last.
  const auto exchanges = link.Exchanges();
  EXPECT_EQ(exchanges.front().kind, ExchangeKind::Flush);
  EXPECT_EQ(exchanges.back().kind, ExchangeKind::Flush);
}

TEST_F(StartupTransferTest, WithoutAssociationsNothingIsWritten) {
  setup.ControlDataLoaded = 0;
  recipe.NumCoils = 3;
  DebugLogCapture log;
  Run();
  EXPECT_TRUE(link.Writes().empty());
  // When ControlDataLoaded is 0, nothing is written and nothing is logged.
  EXPECT_TRUE(log.Events().empty());
}

TEST_F(StartupTransferTest, NoCoilsNoTensionWrite) {
  recipe.NumCoils = 0;
  Run();
  EXPECT_EQ(link.Writes(), Writes({Head(), Tail()}));
}

TEST_F(StartupTransferTest, TensionListShorterThanTheCoilsIsReportedAndTheRestGoesOn) {
  recipe.NumCoils = 4;
  Run();
  EXPECT_EQ(link.Writes(),
            Writes({Head(), {W("05.10", "+0"), W("05.11", "+0"), W("05.12", "+0")}, Tail()}));
  // With four coils against a three-entry list, three tensions are written, one addressing error
  // is reported and the tail still follows.
  EXPECT_EQ(sink.messages, std::vector<std::string>{ADDRESSING_ERROR_MESSAGE});
}

TEST_F(StartupTransferTest, SuccessesAreLoggedWithTheirCodeTexts) {
  recipe.NumCoils = 1;
  DebugLogCapture log;
  Run();
  const auto events = log.Events();
  // Every write is an event, and each queue slot one more.
  ASSERT_EQ(events.size(), 18u + 1u + 3u + 4u + 3u);
  for (const LoggedEvent& e : events) EXPECT_TRUE(e.succeeded) << e.code;
  EXPECT_EQ(events[0].code,
            "DriveController.WriteValue(SPINDLE_ADDRESS, (const UCHAR *) "
            "SystemAdminSetup.ControlData.Register[20].Data, data, strlen((char *)data))");
  // Index 18 is the single tension write, addressed through mem_addr.
  EXPECT_EQ(events[18].code,
            "DriveController.WriteValue(SPINDLE_ADDRESS, (const UCHAR *) mem_addr, data, "
            "strlen((char *)data))");
  // Index 22 (18 + 1 + 3) is the first queue slot.
  EXPECT_EQ(events[22].code, "SendGridRow(&(DriveController), mem_addr, &default_row)");
}

TEST_F(StartupTransferTest, AFailedFieldEndsOnlyItsQueueSlot) {
  link.Fail(FailRule::Write("06.07"));  // slot 1, field 1
  recipe.NumCoils = 0;
  DebugLogCapture log;
  Run();
  const auto writes = link.Writes();
  EXPECT_EQ(std::count(writes.begin(), writes.end(), "06.07=+0 (failed)"), 1);
  // 06.07 is the second field of the slot at 06.06, so 06.08 onward in that slot is skipped while
  // the slot at 06.11 is still written.
  EXPECT_EQ(std::count(writes.begin(), writes.end(), "06.08=+0"), 0);  // rest of slot 1 skipped
  EXPECT_EQ(std::count(writes.begin(), writes.end(), "06.11=+0"), 1);  // slot 2 still written
  EXPECT_EQ(writes.back(), W(kError, "+0"));
  int failed = 0;
  for (const LoggedEvent& e : log.Events()) failed += e.succeeded ? 0 : 1;
  EXPECT_EQ(failed, 1);
  // The single failure gives exactly one failed event and one quit request.
  EXPECT_EQ(log.quitRequests, 1);
}

}  // namespace
}  // namespace windrel::testing
