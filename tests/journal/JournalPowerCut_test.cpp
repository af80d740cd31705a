// The durable mark through a power cut, on a disk that keeps only what was synced: every event
// the mark covered when the power went (all the plant link may have sent) is in the journal
// afterwards as it was read, and no id it covered is given to another event.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "JournalFixture.h"
#include "JournalReader.h"
#include "PowerCutVfs.h"

namespace windrel::journal::testing {
namespace {

enum class Cut {
  AfterEvents,             // events written, the writer idle
  AfterSamplesAndMarks,    // then samples and the plant link's marks, which are never synced
  AfterABurstGrew,         // the newest event's count grew in the last write
  WhileEventsStream,       // a thread posting events as fast as it can when the power goes
  AfterACoilAndItsEvents,  // a coil's end synced, events after it
};

struct CutCase {
  const char* name;
  Cut cut;
};

void PrintTo(const CutCase& row, std::ostream* out) {
  *out << row.name;
}

class DurableThroughAPowerCutTest : public JournalTest,
                                    public ::testing::WithParamInterface<CutCase> {
 protected:
  // The events up to the durable mark, by id, as a reader finds them; `upto` and `count` the
  // mark.
  std::map<std::int64_t, EventRecord> Durable(std::int64_t& upto, std::int64_t& count) const {
    JournalReader reader;
    EXPECT_TRUE(reader.Open(path));
    EXPECT_TRUE(reader.DurableMark(EVENT_STREAM, upto, count));
    std::vector<EventRecord> events;
    EXPECT_TRUE(reader.EventsAfter(0, 0, upto, count, 1000000, events));
    std::map<std::int64_t, EventRecord> byId;
    for (EventRecord& event : events) byId[event.id] = std::move(event);
    return byId;
  }

  windrel::testing::PowerCutVfs disk;
};

TEST_P(DurableThroughAPowerCutTest, KeepsEveryEventTheMarkCovered) {
  auto writer = Writer();
  const auto home = [](double at) { return Event{At(at), EventKind::Command, "Home"}; };
  const auto noReply = [](double at) { return Event{At(at), EventKind::Link, "no reply", 1}; };
  std::atomic<bool> streaming{false};
  std::thread stream;
  switch (GetParam().cut) {
    case Cut::AfterEvents:
      for (int i = 0; i < 50; ++i) writer->Post(home(i));
      break;
    case Cut::AfterSamplesAndMarks:
      for (int i = 0; i < 50; ++i) writer->Post(home(i));
      writer->Flush();
      for (int i = 0; i < 50; ++i) writer->Post(Sample{At(60 + i), 1.0f});
      writer->Post(Forwarded{EVENT_STREAM, 20, 1});
      break;
    case Cut::AfterABurstGrew:
      writer->Post(noReply(1));
      writer->Flush();
      writer->Post(noReply(2));
      writer->Post(noReply(3));
      break;
    case Cut::WhileEventsStream:
      writer->Post(home(0));
      writer->Flush();
      streaming = true;
      stream = std::thread([&] {
        for (int i = 0; streaming; ++i) writer->Post(Event{At(i), EventKind::Message, "m", i});
      });
      // Until several writes are on record, the last of them perhaps not yet synced.
      for (std::int64_t upto = 0, count = 0; upto < 2000;) {
        Durable(upto, count);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      break;
    case Cut::AfterACoilAndItsEvents:
      writer->Post(RunCoil("A", 1));
      writer->Post(home(2));
      writer->Post(CoilEnded{At(3), Outcome::Completed});
      for (int i = 0; i < 10; ++i) writer->Post(home(4 + i));
      break;
  }
  if (!streaming) writer->Flush();

  std::int64_t upto = 0;
  std::int64_t count = 0;
  const std::map<std::int64_t, EventRecord> before = Durable(upto, count);
  disk.PowerCut();
  streaming = false;
  if (stream.joinable()) stream.join();
  writer.reset();
  ASSERT_EQ(disk.PowerOn(), "");
  ASSERT_GT(upto, 1);
  ASSERT_EQ(before.size(), static_cast<std::size_t>(upto));

  // The station starts again: the journal opens as it was, not moved aside.
  writer = Writer();
  writer->Post(Event{At(10000), EventKind::Command, "after"});
  writer->Flush();
  EXPECT_EQ(told.Count("moved aside"), 0);
  JournalReader reader;
  ASSERT_TRUE(reader.Open(path));
  std::vector<EventRecord> after;
  ASSERT_TRUE(reader.EventsAfter(0, 0, upto, count, 1000000, after));
  ASSERT_EQ(after.size(), before.size());
  for (const EventRecord& event : after) {
    const EventRecord& was = before.at(event.id);
    EXPECT_EQ(event.text, was.text) << event.id;
    EXPECT_EQ(event.time, was.time) << event.id;
    EXPECT_GE(event.count, was.count) << event.id;
  }
  // The ids the mark covered are never given again.
  std::vector<EventRecord> newest;
  ASSERT_TRUE(reader.Events({}, 0, 1, newest));
  ASSERT_EQ(newest.size(), 1u);
  EXPECT_EQ(newest[0].text, "after");
  EXPECT_GT(newest[0].id, upto);
}

INSTANTIATE_TEST_SUITE_P(
    Cuts, DurableThroughAPowerCutTest,
    ::testing::Values(CutCase{"AfterEvents", Cut::AfterEvents},
                      CutCase{"AfterSamplesAndMarks", Cut::AfterSamplesAndMarks},
                      CutCase{"AfterABurstGrew", Cut::AfterABurstGrew},
                      CutCase{"WhileEventsStream", Cut::WhileEventsStream},
                      CutCase{"AfterACoilAndItsEvents", Cut::AfterACoilAndItsEvents}),
    [](const auto& each) { return std::string(each.param.name); });

}  // namespace
}  // namespace windrel::journal::testing
