// Events as the writer keeps them: bursts of one fault in one row, everything else a row of its
// own, in the order posted from any number of threads, and nothing left behind at the end.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "JournalFixture.h"

namespace windrel::journal::testing {
namespace {

using EventTest = JournalTest;

// A post merges only into the newest events row, and only when kind, text, code and coil all match
// and the gap is short enough; the post at 211, 61 s after 150, opens a new row. Messages are
// never merged. A merge raises count and moves last_time, while time stays that of the first post.
TEST_F(EventTest, BurstOfTheSameFaultIsOneRowWithItsCountAndFirstAndLastTime) {
  {
    auto writer = Writer();
    const auto post = [&](double seconds, EventKind kind, const char* text, std::int64_t code) {
      writer->Post(Event{At(seconds), kind, text, code});
    };
    post(100, EventKind::Link, "no reply", 1);
    post(110, EventKind::Link, "no reply", 1);
    post(150, EventKind::Link, "no reply", 1);
    post(211, EventKind::Link, "no reply", 1);  // 61 s after the last: a new burst
    post(212, EventKind::Link, "no reply", 2);  // another code
    post(215, EventKind::Link, "refused", 1);
    post(220, EventKind::Link, "no reply", 2);  // the newest row is another fault
    post(225, EventKind::Message, "Drive not ready", 0);
    post(226, EventKind::Message, "Drive not ready", 0);  // what the operator saw, each time
    post(230, EventKind::DriveError, "drive error 17", 17);
    post(231, EventKind::DriveError, "drive error 17", 17);
    post(232, EventKind::DriveError, "drive error 17", 17);
    post(240, EventKind::StaleRow, "row 5", 5);
    post(241, EventKind::StaleRow, "row 5", 5);
    post(242, EventKind::StaleRow, "row 6", 6);
    post(250, EventKind::Link, "no reply", 1);
    // The coil started here is all that keeps the later no reply posts out of the row from 250,
    // since from now on they carry coil 1.
    writer->Post(RunCoil("A", 251));
    post(252, EventKind::Link, "no reply", 1);  // the same fault, but now during a coil
    post(253, EventKind::Link, "no reply", 1);
    writer->Flush();
  }
  EXPECT_EQ(File().Query("SELECT time, last_time, count, kind, text, code, coil FROM events"
                         " WHERE kind <> 'station' ORDER BY id"),
            (Rows{
                {MillisAt(100), MillisAt(150), "3", "link", "no reply", "1", "NULL"},
                {MillisAt(211), MillisAt(211), "1", "link", "no reply", "1", "NULL"},
                {MillisAt(212), MillisAt(212), "1", "link", "no reply", "2", "NULL"},
                {MillisAt(215), MillisAt(215), "1", "link", "refused", "1", "NULL"},
                {MillisAt(220), MillisAt(220), "1", "link", "no reply", "2", "NULL"},
                {MillisAt(225), MillisAt(225), "1", "message", "Drive not ready", "0", "NULL"},
                {MillisAt(226), MillisAt(226), "1", "message", "Drive not ready", "0", "NULL"},
                {MillisAt(230), MillisAt(232), "3", "drive_error", "drive error 17", "17", "NULL"},
                {MillisAt(240), MillisAt(241), "2", "stale_row", "row 5", "5", "NULL"},
                {MillisAt(242), MillisAt(242), "1", "stale_row", "row 6", "6", "NULL"},
                {MillisAt(250), MillisAt(250), "1", "link", "no reply", "1", "NULL"},
                {MillisAt(252), MillisAt(253), "2", "link", "no reply", "1", "1"},
            }));
}

// Each post is committed by its own Flush, yet the row written in the first commit is updated by
// the later ones instead of new rows being added, ending at count 3 and last_time 130.
TEST_F(EventTest, BurstGoesOnAcrossCommits) {
  {
    auto writer = Writer();
    for (double seconds : {100.0, 120.0, 130.0}) {
      writer->Post(Event{At(seconds), EventKind::Link, "no reply", 1});
      writer->Flush();
    }
  }
  EXPECT_EQ(File().Query("SELECT count, time, last_time FROM events WHERE kind = 'link'"),
            (Rows{{"3", MillisAt(100), MillisAt(130)}}));
}

// Only the order within each thread is checked, by id; how the four threads interleave with one
// another is left free.
TEST_F(EventTest, EachThreadsPostsAreWrittenInTheOrderItPostedThem) {
  constexpr int THREADS = 4;
  constexpr int EACH = 2000;
  {
    auto writer = Writer();
    std::vector<std::thread> posters;
    for (int t = 0; t < THREADS; ++t) {
      posters.emplace_back([&, t] {
        for (int i = 0; i < EACH; ++i) {
          writer->Post(Event{At(i), EventKind::Message, "poster " + std::to_string(t), i});
          // The condition holds at 0, 500, 1000 and 1500, so each thread starts four coils, 16 in
          // all, which the count at the end checks as 4 * 2000 / 500.
          if (i % 500 == 0) writer->Post(RunCoil("poster " + std::to_string(t), i));
        }
      });
    }
    // Joining every poster before Flush makes sure all 8000 posts come before the flush.
    for (std::thread& poster : posters) poster.join();
    writer->Flush();
  }
  JournalFile file = File();
  for (int t = 0; t < THREADS; ++t) {
    SCOPED_TRACE(t);
    Rows codes = file.Query("SELECT code FROM events WHERE text = 'poster " + std::to_string(t) +
                            "' ORDER BY id");
    ASSERT_EQ(codes.size(), static_cast<std::size_t>(EACH));
    // ASSERT stops at the first code out of order, so one misplaced row does not flood the log
    // with thousands of failures.
    for (int i = 0; i < EACH; ++i) ASSERT_EQ(codes[i][0], std::to_string(i));
  }
  EXPECT_EQ(file.Value("SELECT count(*) FROM coils"), std::to_string(THREADS * EACH / 500));
}

// There is no Flush here: the writer's destruction alone must write all 3000 commands and the
// CoilEnded after them. The distinct codes keep the identical commands from merging into a single
// burst row.
TEST_F(EventTest, ClosingWritesEverythingPosted) {
  constexpr int EVENTS = 3000;
  {
    auto writer = Writer();
    writer->Post(RunCoil("A", 1));
    for (int i = 0; i < EVENTS; ++i) writer->Post(Event{At(2), EventKind::Command, "Stop", i});
    writer->Post(CoilEnded{At(3), Outcome::Completed});
  }
  JournalFile file = File();
  EXPECT_EQ(file.Value("SELECT count(*) FROM events WHERE kind = 'command'"),
            std::to_string(EVENTS));
  EXPECT_EQ(file.Value("SELECT outcome FROM coils"), "completed");
}

}  // namespace
}  // namespace windrel::journal::testing
