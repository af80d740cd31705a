/*
 * Tests how the history status texts are built. CoilStartText shows a stored unsigned 32-bit
 * second count as local time on a 12-hour clock, "hh : mm : ss AM/PM", under the zone set by
 * ScopedTimeZone. RefreshStatusTexts turns the live values and history into display strings:
 * three-decimal floats and plain integers.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HistoryTestSupport.h"
#include "ProductionHistory.h"
#include "StatusTexts.h"

namespace windrel::testing {
namespace {

TEST(HistoryStatusTextsTest, StartTimeIsLocalTimeOnATwelveHourClock) {
  struct Case {
    const char* zone;
    std::time_t time;
    const char* text;
  };
  // Each case is an offset from kAfternoonUtc, 15:07:09 in UTC. Taking 15h 7m 9s off gives
  // midnight, shown as 12 AM; taking 3h 7m 9s off gives noon, 12 PM; one second less gives
  // 11:59:59 AM.
  const std::vector<Case> cases{
      {"UTC0", kAfternoonUtc, "03 : 07 : 09 PM"},
      {"EST5", kAfternoonUtc, "10 : 07 : 09 AM"},                           // the zone is applied
      {"UTC0", kAfternoonUtc - 15 * 3600 - 7 * 60 - 9, "12 : 00 : 00 AM"},  // midnight
      {"UTC0", kAfternoonUtc - 3 * 3600 - 7 * 60 - 9, "12 : 00 : 00 PM"},   // noon
      {"UTC0", kAfternoonUtc - 3 * 3600 - 7 * 60 - 10, "11 : 59 : 59 AM"},
      {"UTC0", 0xFEDCBA98u, "08 : 02 : 32 AM"},  // after 2038: still the stored time
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.zone) + " " + std::to_string(c.time));
    ScopedTimeZone zone(c.zone);
    EXPECT_EQ(CoilStartText(static_cast<std::uint32_t>(c.time)), c.text);
  }
}

TEST(HistoryStatusTextsTest, FirstRunShowsTwelveOClockAm) {
  for (const char* zone : {"UTC0", "EST5", "JST-9"}) {
    SCOPED_TRACE(zone);
    ScopedTimeZone timeZone(zone);
    const StatusTexts texts = RefreshStatusTexts({}, History(), 0, 0.0f);
    EXPECT_EQ(texts.CoilCount, "0");
    EXPECT_EQ(texts.TotalCoilCount, "0");
    // Time zero shows 12 : 00 : 00 AM in all three zones, the same text in each, although they
    // differ from UTC.
    EXPECT_EQ(texts.LastCoilStarted, "12 : 00 : 00 AM");
  }
}

TEST(HistoryStatusTextsTest, FieldsUseTheirFormats) {
  ScopedTimeZone zone("UTC0");
  History history;
  history.CoilCount = -3;
  history.TotalCoilCount = 2147483647;
  history.OperatingTime = static_cast<std::uint32_t>(kAfternoonUtc);
  StatusLiveValues live;
  live.SpindleSpeed = 1234.5678f;
  live.SpindlePosition = -0.25f;
  live.Layer = 3.0f;
  // Floats are rounded to three decimals, so 0.0005f gives "0.001" and 1234.5678 gives "1234.568";
  // integers such as -3 and 2147483647 are printed unchanged.
  live.TraversePosition = 0.0005f;  // a float slightly above 0.0005 rounds up
  live.TraverseSpeed = 100000.0f;

  const StatusTexts texts = RefreshStatusTexts(live, history, 32000, 1.2345f);
  EXPECT_EQ(texts.SpindleSpeed, "1234.568");
  EXPECT_EQ(texts.SpindlePosition, "-0.250");
  EXPECT_EQ(texts.CoilCount, "-3");
  EXPECT_EQ(texts.Layer, "3.000");
  EXPECT_EQ(texts.TraversePosition, "0.001");
  EXPECT_EQ(texts.TraverseSpeed, "100000.000");
  EXPECT_EQ(texts.TotalCoilCount, "2147483647");
  EXPECT_EQ(texts.LastCoilStarted, "03 : 07 : 09 PM");
  EXPECT_EQ(texts.NumberOfLayers, "32000");
  EXPECT_EQ(texts.HomePosition, "1.235");  // 1.2345f is held just above 1.2345
}

}  // namespace
}  // namespace windrel::testing
