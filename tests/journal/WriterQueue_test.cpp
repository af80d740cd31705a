// The writer's queue at its cap: samples go, oldest first, everything else stays, the order of
// what is taken is the order posted, and the accounting follows what is held.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <variant>
#include <vector>

#include "WriterQueue.h"

namespace windrel::journal::testing {
namespace {

// Builds a time a whole number of seconds after the clock's epoch; Names subtracts At(0) to get
// that number back, so At(3) reads as 3.
Time At(int seconds) {
  return Time{} + std::chrono::seconds(seconds);
}

// Every sample has the same speed, so only its time tells one from another in these tests.
Sample SampleAt(int seconds) {
  return Sample{At(seconds), 100.0f, {}, {}, {}, {}, {}};
}

// The text carries the second, so no two events posted in one test are alike.
Event EventAt(int seconds) {
  return Event{At(seconds), EventKind::Command, "Cycle Start " + std::to_string(seconds)};
}

// What a batch holds, one letter and the entry's second each: "s3", "e4", "c5".
std::vector<std::string> Names(const std::deque<Entry>& batch) {
  std::vector<std::string> names;
  for (const Entry& entry : batch) {
    if (const auto* sample = std::get_if<Sample>(&entry)) {
      names.push_back("s" + std::to_string((sample->time - At(0)) / std::chrono::seconds(1)));
    } else if (const auto* event = std::get_if<Event>(&entry)) {
      names.push_back("e" + std::to_string((event->time - At(0)) / std::chrono::seconds(1)));
    } else if (const auto* coil = std::get_if<CoilStarted>(&entry)) {
      names.push_back("c" + std::to_string((coil->time - At(0)) / std::chrono::seconds(1)));
    } else {
      // Any other kind of entry reads as "?", so a list expecting only s, e and c names fails if
      // one turns up.
      names.push_back("?");
    }
  }
  return names;
}

// Takes everything waiting, with a limit above anything these tests post, and returns the whole
// batch as written, so the queue is left holding nothing and its accounting can be checked at
// zero.
std::vector<std::string> TakeAll(WriterQueue& queue) {
  WriterBatch batch;
  queue.Take(1'000'000, batch);
  std::vector<std::string> names = Names(batch.Entries());
  queue.Return(batch, batch.Entries().size());
  return names;
}

TEST(WriterQueue, AtTheEntryCapSamplesGoOldestFirstAndNothingElseGoes) {
  struct Case {
    const char* what;
    std::vector<Entry> posted;
    std::vector<std::string> kept;
    std::uint64_t shed;
    int firstShedSecond;
  };
  // In the second case, e1 s2 e3 s4 fill the cap; s5 pushes out s2 and s6 pushes out s4. In the
  // third, five events stand over the cap of four because only samples may go, so s6 is shed
  // itself and the first shed is at second 6.
  const std::vector<Case> cases{
      {"within the cap nothing goes",
       {SampleAt(1), EventAt(2), SampleAt(3), EventAt(4)},
       {"s1", "e2", "s3", "e4"},
       0,
       0},
      {"the oldest samples go, wherever they are among the rest",
       {EventAt(1), SampleAt(2), EventAt(3), SampleAt(4), SampleAt(5), SampleAt(6)},
       {"e1", "e3", "s5", "s6"},
       2,
       2},
      {"past the cap with no sample left, the rest is kept and the new sample goes",
       {EventAt(1), EventAt(2), EventAt(3), EventAt(4), EventAt(5), SampleAt(6)},
       {"e1", "e2", "e3", "e4", "e5"},
       1,
       6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The byte cap is far above what these posts need, so only the entry count can force shedding.
    WriterQueue queue(QueueCap{4, 1'000'000});
    std::size_t shed = 0;
    for (const Entry& entry : c.posted) shed += queue.Push(entry);
    EXPECT_EQ(shed, c.shed);
    EXPECT_EQ(queue.Shed(), c.shed);
    EXPECT_EQ(queue.Use().entries, c.kept.size());
    // TakeShedding hands over the count and the time of the first sample shed, and clears Shed, as
    // the next check shows.
    const SheddingReport report = queue.TakeShedding();
    EXPECT_EQ(report.count, c.shed);
    if (c.shed > 0) {
      EXPECT_EQ(report.firstTaken, At(c.firstShedSecond));
    }
    EXPECT_EQ(queue.Shed(), 0u) << "told once";
    EXPECT_EQ(TakeAll(queue), c.kept);
    EXPECT_EQ(queue.Use().entries, 0u);
    EXPECT_EQ(queue.Use().bytes, 0u);
  }
}

TEST(WriterQueue, RecipeCopiesCountTowardTheBytesAndPushSamplesOut) {
  CoilStarted coil;
  coil.time = At(10);
  coil.recipe = "Spool";
  coil.krm.resize(10'000);
  coil.tensions = {40, 55};
  const std::size_t coilBytes = QueuedBytes(coil);
  const std::size_t sampleBytes = QueuedBytes(SampleAt(0));
  ASSERT_GT(coilBytes, 10'000u + 2 * sizeof(std::int32_t));

  // Room for the coil and three samples, not four.
  WriterQueue queue(QueueCap{1000, coilBytes + 3 * sampleBytes + sampleBytes / 2});
  for (int i = 1; i <= 5; ++i) queue.Push(SampleAt(i));
  EXPECT_EQ(queue.Shed(), 0u);
  // Five samples and the coil need more than the cap, which holds the coil and three and a half
  // samples, so the two oldest, s1 and s2, go and the coil stays.
  queue.Push(coil);
  EXPECT_EQ(queue.Shed(), 2u);
  EXPECT_EQ(queue.Use().bytes, coilBytes + 3 * sampleBytes);
  // The peak never passed the cap, so room is made before the coil is counted in.
  EXPECT_LE(queue.Use().peakBytes, coilBytes + 3 * sampleBytes + sampleBytes / 2);
  EXPECT_EQ(TakeAll(queue), (std::vector<std::string>{"s3", "s4", "s5", "c10"}));
}

TEST(WriterQueue, ABatchThatComesBackUnwrittenKeepsItsPlaceAndOrder) {
  WriterQueue queue(QueueCap{100, 1'000'000});
  for (int i = 1; i <= 6; ++i) {
    if (i % 2 == 0) {
      queue.Push(EventAt(i));
    } else {
      queue.Push(SampleAt(i));
    }
  }
  WriterBatch batch;
  queue.Take(4, batch);
  EXPECT_EQ(Names(batch.Entries()), (std::vector<std::string>{"s1", "e2", "s3", "e4"}));
  queue.Push(SampleAt(7));
  EXPECT_EQ(queue.Waiting(), 3u) << "the batch out is not waiting";
  EXPECT_EQ(queue.Use().entries, 7u) << "but it is held";
  // Two written, two back.
  EXPECT_EQ(queue.Return(batch, 2), 2u);
  EXPECT_EQ(queue.Use().entries, 5u);
  // The two unwritten entries, s3 and e4, go back ahead of those that waited, keeping the posted
  // order.
  EXPECT_EQ(TakeAll(queue), (std::vector<std::string>{"s3", "e4", "s5", "e6", "s7"}));
}

TEST(WriterQueue, SamplesOfABatchOutAreTheOldestAndGoFirst) {
  struct Case {
    const char* what;
    std::size_t most;     // taken
    std::size_t written;  // of the batch taken
    std::size_t settled;  // told settled by Return
    std::uint64_t shed;
    std::vector<std::string> left;
  };
  // Queue: s1 e2 s3 s4 s5 s6 with a cap of six; two more come while a batch is out.
  const std::vector<Case> cases{
      {"four out, back unwritten: its two oldest samples are gone",
       4,
       0,
       0,
       2,
       {"e2", "s4", "s5", "s6", "s7", "s8"}},
      {"four out, all written: nothing was lost after all", 4, 4, 2, 0, {"s5", "s6", "s7", "s8"}},
      {"four out, two written: only the unwritten shed one is lost",
       4,
       2,
       1,
       1,
       {"s4", "s5", "s6", "s7", "s8"}},
      {"all out, back unwritten", 100, 0, 0, 2, {"e2", "s4", "s5", "s6", "s7", "s8"}},
      {"all out, all written", 100, 6, 4, 0, {"s7", "s8"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriterQueue queue(QueueCap{6, 1'000'000});
    for (const Entry& entry : std::vector<Entry>{SampleAt(1), EventAt(2), SampleAt(3), SampleAt(4),
                                                 SampleAt(5), SampleAt(6)}) {
      queue.Push(entry);
    }
    WriterBatch batch;
    queue.Take(c.most, batch);
    // Each push over the cap of six sheds one sample, and the oldest samples held are in the batch
    // out, so s1 and then s3 are marked although they are not waiting.
    EXPECT_EQ(queue.Push(SampleAt(7)), 1u);
    EXPECT_EQ(queue.Push(SampleAt(8)), 1u);
    EXPECT_EQ(queue.Use().entries, 6u);
    EXPECT_EQ(queue.Return(batch, c.written), c.settled);
    batch.Clear();
    EXPECT_EQ(queue.Shed(), c.shed);
    if (c.shed > 0) {
      EXPECT_EQ(queue.TakeShedding().firstTaken, At(1)) << "the batch's oldest sample went first";
    }
    EXPECT_EQ(TakeAll(queue), c.left);
    EXPECT_EQ(queue.Use().entries, 0u);
    EXPECT_EQ(queue.Use().bytes, 0u);
  }
}

}  // namespace
}  // namespace windrel::journal::testing
