#include "LogoClickCounter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace windrel {
namespace {

// Each click is handled at once: its handling ends at the tick it came.
std::vector<int> OpeningClicks(const std::vector<std::uint32_t>& ticks) {
  LogoClickCounter counter;
  std::vector<int> opened;
  for (std::size_t i = 0; i < ticks.size(); ++i) {
    if (counter.Click(ticks[i])) opened.push_back(static_cast<int>(i) + 1);
    counter.Finished(ticks[i]);
  }
  return opened;
}

TEST(LogoClickCounterTest, SeriesOpenThePromptOnTheirThirdOrFourthClick) {
  const struct {
    const char* name;
    std::vector<std::uint32_t> ticks;
    std::vector<int> opening;  // 1-based numbers of the clicks that open the prompt
  } cases[] = {
      {"first series of the run opens on its third click", {5000, 5400, 5800}, {3}},
      {"the first click counts from itself even at tick 0", {0, 1000, 2000}, {3}},
      {"a later series needs four", {5000, 5400, 5800, 9000, 9100, 9200, 9300}, {3, 7}},
      {"a click within a second of an open keeps it open", {100, 200, 300, 400, 500}, {3, 4, 5}},
      {"clicks 1.2 s apart never open", {0, 1200, 2400, 3600, 4800, 6000, 7200}, {}},
      {"exactly 1000 ms still counts", {0, 1000, 2000, 3000}, {3, 4}},
      {"1001 ms starts a new series", {0, 1000, 2001, 3000, 4000, 5000}, {6}},
      {"the counter's wrap does no harm", {0xFFFFFC00u, 0xFFFFFF00u, 0x00000100u}, {3}},
      {"a tick going backwards is a long pause", {5000, 5400, 5000, 5400, 5800, 6200}, {6}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(OpeningClicks(c.ticks), c.opening) << c.name;
  }
}

TEST(LogoClickCounterTest, NextClickIsMeasuredFromTheEndOfTheHandling) {
  LogoClickCounter counter;
  EXPECT_FALSE(counter.Click(0));
  counter.Finished(0);
  EXPECT_FALSE(counter.Click(500));
  counter.Finished(500);
  ASSERT_TRUE(counter.Click(900));
  // The prompt stays open for 30 s; a click 800 ms after it closed reopens it at once.
  counter.Finished(30900);
  EXPECT_TRUE(counter.Click(31700));
  counter.Finished(31700);
  EXPECT_EQ(counter.Count(), 4);
}

}  // namespace
}  // namespace windrel
