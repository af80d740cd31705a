// The journal's values as the Production view shows them: durations, counts with their unit,
// and a local day as the range its filters take.
#include <gtest/gtest.h>

#include <chrono>

#include "JournalTexts.h"
#include "SampleJournal.h"

namespace windrel::journal {
namespace {

using namespace std::chrono_literals;

TEST(JournalTexts, Durations) {
  const Time start = testing::LocalTime(testing::FIRST_DAY, 6, 0);
  const struct {
    Clock::duration length;
    const char* text;
  } cases[] = {
      {0s, "0:00:00"}, {59s + 999ms, "0:00:59"}, {1h + 1min + 1s, "1:01:01"}, {27h, "27:00:00"},
      {-1s, ""},
  };
  for (const auto& [length, text] : cases) {
    EXPECT_EQ(DurationText(start, start + length).toStdString(), text);
  }
}

TEST(JournalTexts, CountsWithTheirUnit) {
  const struct {
    std::int64_t count;
    const char* text;
  } cases[] = {{0, "0 coils"},
               {1, "1 coil"},
               {2, "2 coils"},
               {1234, "1,234 coils"},
               {100000, "100,000 coils"}};
  for (const auto& [count, text] : cases) {
    EXPECT_EQ(CountText(count, "coil", "coils").toStdString(), text);
  }
}

TEST(JournalTexts, ADayIsFromItsMidnightToTheNext) {
  const DayRange day = LocalDay(testing::SECOND_DAY);
  EXPECT_EQ(day.since, testing::LocalTime(testing::SECOND_DAY, 0, 0));
  EXPECT_EQ(day.until, testing::LocalTime(testing::EMPTY_DAY, 0, 0));
  EXPECT_EQ(LocalTimeText(day.since).toStdString(), "2026-03-02 00:00:00");
}

}  // namespace
}  // namespace windrel::journal
