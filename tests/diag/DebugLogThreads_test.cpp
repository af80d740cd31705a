#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "DebugLog.h"
#include "DiagTestSupport.h"

namespace windrel::testing {
namespace {

using DebugLogThreadsTest = TempDirTest;

// Worker threads and the user-interface thread check at once: every event gets its own number
// and its own complete table.
TEST_F(DebugLogThreadsTest, ConcurrentChecksNumberEveryEventOnce) {
  constexpr int kThreads = 6;
  constexpr int kChecksEach = 150;
  DebugLog log;
  FakeOwner owner;
  log.SetState(1);
  log.Open("DORAZE", &owner, 1);

  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&log, t] {
      for (int i = 0; i < kChecksEach; ++i) {
        // Result 2 is written as a failure but does not end the run.
        log.Check(i % 3 == 0 ? 2 : 1, "thread " + std::to_string(t), "f.cpp", i);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  log.Close();

  const std::string text = ReadText(LogPath());
  std::vector<WrittenEvent> events = WrittenEvents(text);
  ASSERT_EQ(events.size(), static_cast<std::size_t>(kThreads * kChecksEach));
  for (std::size_t i = 0; i < events.size(); ++i) {
    // Appends are serialised with the counter, so the file is in event order.
    ASSERT_EQ(events[i].number, static_cast<int>(i) + 1);
  }
  // Each table is whole: no other table starts inside it.
  std::size_t tables = 0;
  for (auto at = text.find("<br> \n<table"); at != std::string::npos;
       at = text.find("<br> \n<table", at + 1)) {
    const auto end = text.find("</table> \n\n", at);
    ASSERT_NE(end, std::string::npos);
    ASSERT_EQ(text.find("<br> \n", at + 1), text.find("<br> \n", end));
    ++tables;
  }
  EXPECT_EQ(tables, events.size());
  EXPECT_EQ(log.EventCount(), kThreads * kChecksEach);
  EXPECT_EQ(owner.quitRequests, 0);
}

}  // namespace
}  // namespace windrel::testing
