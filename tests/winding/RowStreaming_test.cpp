// Row streaming: the drive's four-row queue kept three rows ahead of the row it winds.
#include <gtest/gtest.h>

#include "DriveTestSupport.h"
#include "DriveTick.h"
#include "RowStreaming.h"
#include "RunCoil.h"

namespace windrel::testing {
namespace {

class RowStreamingTest : public DriveTest {
 protected:
  // RUN COIL's state for a recipe of `rows` rows: rows 0..3 delivered.
  void AfterRunCoil(int rows) {
    SetRows(rows);
    RunCoilTransfer(access, recipe);
    link.ClearExchanges();
  }
  // One poll with the drive on `currentRow`; the row writes it made.
  std::vector<std::string> Tick(const std::string& currentRow) {
    link.ClearExchanges();
    link.SetValue(kCurrentRow, currentRow);
    last = PollPass(access, recipe);
    std::vector<std::string> rowWrites;
    for (const std::string& w : link.Writes()) {
      if (w.rfind("06.", 0) == 0) rowWrites.push_back(w);
    }
    return rowWrites;
  }

  PollResult last;
};

TEST_F(RowStreamingTest, TenRowsFollowTheDriveOneRowATick) {
  AfterRunCoil(10);
  struct Step {
    const char* current;
    std::vector<int> sent;
  };
  const Step steps[] = {
      {"0", {}},  {"1", {4}}, {"1", {}}, {"2", {5}}, {"3", {6}}, {"4", {7}},
      {"5", {8}}, {"6", {9}}, {"7", {}}, {"8", {}},  {"9", {}},  {"-1", {}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.current);
    std::vector<std::string> expected;
    for (int r : step.sent) {
      for (const std::string& w : RowInSlot(r)) expected.push_back(w);
    }
    EXPECT_EQ(Tick(step.current), expected);
    EXPECT_EQ(last.rowsDelivered, step.sent);
    EXPECT_TRUE(last.rowsMissed.empty());
  }
  EXPECT_EQ(recipe.RowsSent, 10);
  EXPECT_TRUE(sink.messages.empty());
}

TEST_F(RowStreamingTest, ShortRecipesAreNeverStreamed) {
  for (int rows : {1, 4}) {
    AfterRunCoil(rows);
    for (int current = 0; current < rows; ++current) {
      EXPECT_TRUE(Tick(std::to_string(current)).empty()) << rows << " rows, row " << current;
    }
  }
}

TEST_F(RowStreamingTest, ACurrentRowThatJumpsIsCaughtUpInOrder) {
  AfterRunCoil(12);
  EXPECT_EQ(Tick("1"), RowInSlot(4));
  // Rows 2 and 3 passed between two ticks: rows 5, 6 and 7 all go out, each into its slot.
  EXPECT_EQ(Tick("4"), RowsInSlots({5, 6, 7}));
  EXPECT_EQ(last.rowsDelivered, (std::vector<int>{5, 6, 7}));
  EXPECT_EQ(recipe.RowsSent, 8);
  EXPECT_EQ(recipe.QueueSlot, 3);
  EXPECT_EQ(recipe.RowToSend, 7);
  EXPECT_TRUE(sink.messages.empty());
}

TEST_F(RowStreamingTest, AnUnacknowledgedRowIsSentAgainBeforeTheRowsAfterIt) {
  AfterRunCoil(12);
  DebugLogCapture log;
  link.Fail(FailRule::Write("06.03"));  // row 4, field 2
  const auto first = Tick("1");
  EXPECT_EQ(first.size(), 3u);  // two fields written, the third refused, the rest skipped
  EXPECT_TRUE(last.rowsDelivered.empty());
  EXPECT_EQ(recipe.RowsSent, 4);
  // The drive moved on to row 2: row 4 again first, then row 5.
  EXPECT_EQ(Tick("2"), RowsInSlots({4, 5}));
  EXPECT_EQ(recipe.RowsSent, 6);
  EXPECT_TRUE(sink.messages.empty());
  const auto codes = log.Codes();
  ASSERT_EQ(codes.size(), 1u);
  EXPECT_EQ(codes[0],
            "SendGridRow(&(DriveController), mem_addr, &(krmdata.RowData[krmdata.RowToSend]))");
}

TEST_F(RowStreamingTest, ARowTheDriveReachedFirstIsReportedOnceAndPassedOver) {
  AfterRunCoil(12);
  DebugLogCapture log;
  link.Fail(FailRule::Write("06.01").Times(2));  // row 4, twice
  Tick("1");
  Tick("2");  // row 4 refused again: rows 5.. wait behind it
  EXPECT_EQ(recipe.RowsSent, 4);
  // The drive is on row 4 already: it wound it from old data. Rows 5 to 7 go out.
  EXPECT_EQ(Tick("4"), RowsInSlots({5, 6, 7}));
  EXPECT_EQ(last.rowsMissed, std::vector<int>{4});
  ASSERT_EQ(sink.messages.size(), 1u);
  EXPECT_NE(sink.messages[0].find("Recipe row 5 "), std::string::npos) << sink.messages[0];
  Tick("4");
  Tick("5");
  EXPECT_EQ(sink.messages.size(), 1u);  // reported once
  // In the log: two failed sends, then the lost row as a failure that does not end the run.
  const auto events = log.Events();
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[2].result, 2);
  EXPECT_NE(events[2].code.find("krmdata.RowData[4]"), std::string::npos) << events[2].code;
  EXPECT_EQ(log.quitRequests, 2);
}

TEST_F(RowStreamingTest, SeveralLostRowsAreNamedInOneMessage) {
  AfterRunCoil(12);
  Tick("1");
  link.Fail(FailRule::Write("06.06").Times(1));  // row 5
  Tick("2");
  EXPECT_EQ(recipe.RowsSent, 5);
  EXPECT_EQ(Tick("6"), RowsInSlots({7, 8, 9}));
  EXPECT_EQ(last.rowsMissed, (std::vector<int>{5, 6}));
  EXPECT_EQ(sink.messages, std::vector<std::string>{MissedRowsMessage({5, 6})});
  EXPECT_EQ(sink.messages[0].rfind("Recipe rows 6 and 7 ", 0), 0u) << sink.messages[0];
}

TEST_F(RowStreamingTest, ACurrentRowOutsideTheRecipeIsIgnored) {
  AfterRunCoil(10);
  Tick("3");
  const int rowsSent = recipe.RowsSent;
  // The last row is a stop line, so a check on a clamped row would fire.
  recipe.RowData[9].Position = -1.0f;
  for (const char* reply : {"10", "11", "50000", "2147483647", "-2", "-99999"}) {
    SCOPED_TRACE(reply);
    EXPECT_TRUE(Tick(reply).empty());
    EXPECT_TRUE(last.currentRowRead);
    ASSERT_TRUE(last.ignoredCurrentRow.has_value());
    EXPECT_EQ(std::to_string(*last.ignoredCurrentRow), reply);
    EXPECT_EQ(last.selectRow, -1);
    EXPECT_EQ(recipe.CurrentRow, 3);
    EXPECT_EQ(recipe.RowsSent, rowsSent);
    EXPECT_FALSE(StopLineCheck(recipe, state).stopped);
  }
}

TEST_F(RowStreamingTest, TheCurrentRowIsSelectedInTheGrid) {
  AfterRunCoil(10);
  Tick("2");
  EXPECT_EQ(last.selectRow, 2);
  Tick("-1");
  EXPECT_EQ(last.selectRow, -1);
  EXPECT_EQ(recipe.CurrentRow, -1);
}

TEST_F(RowStreamingTest, AFailedCurrentRowReadSkipsStreamingAndIsLogged) {
  AfterRunCoil(10);
  Tick("1");
  DebugLogCapture log;
  link.QueueReplies(kCurrentRow, {std::nullopt});
  EXPECT_TRUE(Tick("2").empty());
  EXPECT_FALSE(last.currentRowRead);
  EXPECT_EQ(recipe.CurrentRow, 1);
  EXPECT_EQ(log.Codes(), std::vector<std::string>{
                             "0 != (result = DriveController.ReadValue(SPINDLE_ADDRESS, (const "
                             "UCHAR *) SystemAdminSetup.ControlData.Register[27].Data, data, "
                             "DATA_SIZE))"});
}

}  // namespace
}  // namespace windrel::testing
