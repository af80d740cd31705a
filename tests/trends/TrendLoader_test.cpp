// The trend loader on real journals in temporary folders: each kind of request and what it
// answers, the order of answers and a waiting request replaced by a newer one, a journal that
// is not there yet (and is found once it is), coils that are not on record, and a loader
// destroyed while it reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <future>
#include <mutex>
#include <numeric>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "JournalBuilder.h"
#include "JournalWriter.h"
#include "StatusAssert.h"
#include "TempDir.h"
#include "TrendJournal.h"
#include "TrendLoader.h"

namespace windrel::trends {
namespace {

using namespace std::chrono_literals;
using journal::Time;
using windrel::testing::IsOk;

// 2026-03-01T08:00:00Z: the shift's start.
const Time SHIFT = journal::Time(std::chrono::milliseconds(1772352000000));
// Long enough for a loaded machine, short enough that a lost answer fails rather than hangs.
constexpr auto PATIENCE = 30s;

// Copies the characters of `text` without its terminating null, so the result compares equal to
// the recipe bytes the writer was given; an empty string gives an empty vector.
std::vector<std::byte> Bytes(const char* text) {
  std::vector<std::byte> bytes(std::strlen(text));
  std::memcpy(bytes.data(), text, bytes.size());
  return bytes;
}

// The answers as the loader's thread hands them over.
class Answers {
 public:
  // The loader calls the returned callback on its own thread; it captures `this`, so each test
  // creates its loader after its Answers and destroys it first. The notify happens after the lock
  // is released, so a waiter that wakes can take the mutex at once.
  TrendLoader::Answered Collect() {
    return [this](TrendAnswer answer) {
      {
        std::lock_guard lock(mutex_);
        answers_.push_back(std::move(answer));
      }
      added_.notify_all();
    };
  }
  // The answers once there are `count`; fails the test after PATIENCE.
  std::vector<TrendAnswer> WaitFor(std::size_t count) {
    // EXPECT rather than ASSERT: after a timeout the test is marked failed but still gets the
    // answers that did arrive, so callers check the size themselves before indexing. A copy is
    // returned so the caller reads it without holding the lock.
    std::unique_lock lock(mutex_);
    EXPECT_TRUE(added_.wait_for(lock, PATIENCE, [&] { return answers_.size() >= count; }))
        << "only " << answers_.size() << " of " << count << " answers came";
    return answers_;
  }
  std::vector<TrendAnswer> Now() const {
    // The mutex is mutable so this const snapshot can still lock it.
    std::lock_guard lock(mutex_);
    return answers_;
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable added_;
  std::vector<TrendAnswer> answers_;
};

std::vector<std::uint64_t> Ids(const std::vector<TrendAnswer>& answers) {
  // Ids in arrival order, so order checks compare the whole sequence.
  std::vector<std::uint64_t> ids;
  for (const TrendAnswer& answer : answers) ids.push_back(answer.id);
  return ids;
}

std::int64_t SamplesIn(const journal::SampleTrace& trace) {
  // Starts from an int64 zero so the sum is not done in int; a trace with no filled buckets sums
  // to 0.
  return std::accumulate(
      trace.filled.begin(), trace.filled.end(), std::int64_t{0},
      [](std::int64_t sum, const journal::SampleBucket& bucket) { return sum + bucket.samples; });
}

// A read held on the loader's thread until the test lets it go.
class Gate {
 public:
  TrendLoader::BeforeRead HoldIds(std::vector<std::uint64_t> held) {
    // `held` is copied into the hook because the hook is used long after this call returns.
    // Requests not in `held` pass at once. A held one marks `reached_` and then blocks the
    // loader's thread until Open, or until PATIENCE runs out so that a missing Open fails the test
    // instead of hanging it. The one condition variable signals in both directions.
    return [this, held](const TrendRequest& request) {
      if (std::find(held.begin(), held.end(), request.id) == held.end()) return;
      std::unique_lock lock(mutex_);
      reached_ = true;
      changed_.notify_all();
      changed_.wait_for(lock, PATIENCE, [this] { return opened_; });
    };
  }
  bool WaitReached() {
    std::unique_lock lock(mutex_);
    // Returns false if no held read began within PATIENCE; callers assert on it before relying on
    // the hold.
    return changed_.wait_for(lock, PATIENCE, [this] { return reached_; });
  }
  void Open() {
    {
      std::lock_guard lock(mutex_);
      opened_ = true;
    }
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool reached_ = false;
  bool opened_ = false;
};

// Two coils of a shift and the idle machine around them, written by the station's writer.
class ShiftJournal {
 public:
  // The writer's clock is fixed a day after the samples. The journal gets an idle minute from
  // SHIFT, the first coil from SHIFT+1min lasting 2min, and the second from SHIFT+5min lasting
  // 1min, which leaves nothing posted between +3min and +5min. The writer is flushed and destroyed
  // before the constructor returns, so the journal is complete before any loader opens it.
  explicit ShiftJournal(const std::string& path) {
    journal::WriterOptions options;
    options.path = path;
    options.now = [] { return SHIFT + 24h; };
    journal::JournalWriter writer(options);
    idleBefore = rig::PostIdleSamples(writer, SHIFT, SHIFT + 1min);
    first = rig::PostWoundCoil(writer, "Solenoid", Bytes("solenoid rows"), 4, SHIFT + 1min, 2min);
    second = rig::PostWoundCoil(writer, "Choke", Bytes("choke rows"), 3, SHIFT + 5min, 1min);
    writer.Flush();
  }

  // Counts returned by the posting helpers; tests use them as expected sample totals.
  std::int64_t idleBefore = 0;
  rig::PostedCoil first;
  rig::PostedCoil second;
};

class TrendLoaderTest : public ::testing::Test {
 protected:
  // `dir_` must be declared before `path_`, because members are initialised in declaration order
  // and `path_` is built from `dir_`.
  windrel::testing::TempDir dir_;
  std::string path_ = dir_.File("journal.db");
  Answers answers_;
};

TEST_F(TrendLoaderTest, AnswersEachKindOfRequestFromTheJournal) {
  const ShiftJournal shift(path_);
  struct Case {
    const char* what;
    TrendRequest request;
    std::int64_t coil = 0;  // 0: no coil in the answer
    std::string krm{};
    std::int64_t earlier = 0;
    std::int64_t later = 0;
    Time from;
    Time to;
    std::int64_t samples = 0;
  };
  const TrendSpan firstCoil{shift.first.started, shift.first.ended};
  const TrendSpan idleMinute{SHIFT, SHIFT + 1min};
  const TrendSpan zoomed{shift.first.started + 10s, shift.first.started + 20s};
  // Request fields are id, coil, span, a flag and bucket count. No coil means a span request, coil
  // 0 means the last coil, and a span given with a coil narrows that coil's trace. A whole coil is
  // expected to end 1ms after its recorded end. The first coil has no earlier neighbour and the
  // last no later one, so those stay 0.
  const std::vector<Case> cases = {
      {.what = "a span of the idle machine",
       .request = {1, std::nullopt, idleMinute, false, 100},
       .from = idleMinute.from,
       .to = idleMinute.to,
       .samples = shift.idleBefore},
      {.what = "a span over the first coil",
       .request = {2, std::nullopt, firstCoil, false, 100},
       .from = firstCoil.from,
       .to = firstCoil.to,
       .samples = shift.first.samples},
      {.what = "the first coil whole",
       .request = {3, 1, {}, false, 100},
       .coil = 1,
       .krm = "solenoid rows",
       .later = 2,
       .from = shift.first.started,
       .to = shift.first.ended + 1ms,
       .samples = shift.first.samples},
      {.what = "the last coil",
       .request = {4, 0, {}, false, 100},
       .coil = 2,
       .krm = "choke rows",
       .earlier = 1,
       .from = shift.second.started,
       .to = shift.second.ended + 1ms,
       .samples = shift.second.samples},
      {.what = "ten seconds of the first coil",
       .request = {5, 1, zoomed, true, 100},
       .coil = 1,
       .krm = "solenoid rows",
       .later = 2,
       .from = zoomed.from,
       .to = zoomed.to,
       .samples = 20},
  };
  TrendLoader loader(path_, answers_.Collect());
  // All cases go through one loader in order. Waiting for i + 1 answers makes the newest answer
  // the one for this case.
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& expected = cases[i];
    SCOPED_TRACE(expected.what);
    loader.Request(expected.request);
    const std::vector<TrendAnswer> all = answers_.WaitFor(i + 1);
    ASSERT_EQ(all.size(), i + 1);
    const TrendAnswer& answer = all.back();
    EXPECT_EQ(answer.id, expected.request.id);
    ASSERT_TRUE(IsOk(answer.status));
    EXPECT_EQ(answer.trace.from, expected.from);
    EXPECT_EQ(answer.trace.to, expected.to);
    EXPECT_EQ(answer.trace.buckets, expected.request.buckets);
    EXPECT_EQ(SamplesIn(answer.trace), expected.samples);
    // A span answer carries no coil even when it covers the first coil exactly (case 2), because
    // that coil has ended.
    if (expected.coil == 0) {
      EXPECT_FALSE(answer.coil.has_value());
      EXPECT_TRUE(answer.krm.empty());
      continue;
    }
    ASSERT_TRUE(answer.coil.has_value());
    EXPECT_EQ(answer.coil->number, expected.coil);
    EXPECT_EQ(answer.krm, Bytes(expected.krm.c_str()));
    EXPECT_TRUE(IsOk(answer.recipeStatus));
    EXPECT_EQ(answer.earlierCoil, expected.earlier);
    EXPECT_EQ(answer.laterCoil, expected.later);
  }
}

TEST_F(TrendLoaderTest, ASpanWhileACoilRunsCarriesThatCoilAndItsRecipe) {
  journal::WriterOptions options;
  options.path = path_;
  options.now = [] { return SHIFT + 24h; };
  journal::JournalWriter writer(options);
  // The finished coil takes SHIFT to SHIFT+1min and is counted as coil 1. Coil 2 is started after
  // a one-minute gap and is not ended before the first request.
  rig::PostWoundCoil(writer, "Solenoid", Bytes("solenoid rows"), 4, SHIFT, 1min);
  journal::CoilStarted running;
  running.time = SHIFT + 2min;
  running.recipe = "Choke";
  running.krm = Bytes("choke rows");
  writer.Post(running);
  // Twenty polls spaced POLL_EVERY apart from the start of coil 2. The expected 120 + 20 is these
  // twenty plus the 120 that the finished coil is expected to contribute to the span.
  for (int poll = 0; poll < 20; ++poll) {
    writer.Post(rig::WindingSample(SHIFT + 2min + poll * rig::POLL_EVERY, poll, 40, 3));
  }
  writer.Flush();

  TrendLoader loader(path_, answers_.Collect());
  loader.Request({1, std::nullopt, {SHIFT, SHIFT + 3min}, false, 60});
  const TrendAnswer whileRunning = answers_.WaitFor(1).back();
  ASSERT_TRUE(IsOk(whileRunning.status));
  ASSERT_TRUE(whileRunning.coil.has_value());
  EXPECT_EQ(whileRunning.coil->number, 2);
  EXPECT_EQ(whileRunning.coil->outcome, journal::Outcome::Running);
  EXPECT_EQ(whileRunning.krm, Bytes("choke rows"));
  EXPECT_EQ(SamplesIn(whileRunning.trace), 120 + 20);

  // The writer stays open and is flushed again. The second request is sent only afterwards, so the
  // loader must read the journal as it is now. With the coil ended, the same span carries no coil
  // and no recipe.
  writer.Post(journal::CoilEnded{SHIFT + 2min + 10s, journal::Outcome::Completed});
  writer.Flush();
  loader.Request({2, std::nullopt, {SHIFT, SHIFT + 3min}, false, 60});
  const TrendAnswer afterwards = answers_.WaitFor(2).back();
  ASSERT_TRUE(IsOk(afterwards.status));
  EXPECT_FALSE(afterwards.coil.has_value());
  EXPECT_TRUE(afterwards.krm.empty());
}

TEST_F(TrendLoaderTest, ARequestWaitingBehindAReadIsReplacedByTheNewestAndAnswersKeepTheirOrder) {
  const ShiftJournal shift(path_);
  Gate gate;
  // Only request 1 is held on the loader's thread.
  TrendLoader loader(path_, answers_.Collect(), gate.HoldIds({1}));
  const TrendRequest live{0, std::nullopt, {SHIFT, SHIFT + 10min}, false, 50};
  // Waiting until request 1 is being read makes sure it was taken before 2, 3 and 4 arrive;
  // otherwise request 1 itself might be replaced. Requests 2 and 3 are each replaced by the next
  // one while waiting, so only 4 is answered after 1.
  for (std::uint64_t id : {1, 2, 3, 4}) {
    TrendRequest request = live;
    request.id = id;
    loader.Request(request);
    if (id == 1) {
      ASSERT_TRUE(gate.WaitReached());
    }
  }
  gate.Open();
  EXPECT_EQ(Ids(answers_.WaitFor(2)), (std::vector<std::uint64_t>{1, 4}));
  TrendRequest after = live;
  after.id = 5;
  // A later request shows that the loader keeps answering normally after replacing some.
  loader.Request(after);
  const std::vector<TrendAnswer> all = answers_.WaitFor(3);
  EXPECT_EQ(Ids(all), (std::vector<std::uint64_t>{1, 4, 5}));
  for (const TrendAnswer& answer : all) {
    EXPECT_TRUE(IsOk(answer.status));
    // The ten-minute span covers the idle minute and both coils, so every answer holds every
    // posted sample.
    EXPECT_EQ(SamplesIn(answer.trace),
              shift.idleBefore + shift.first.samples + shift.second.samples);
  }
}

TEST_F(TrendLoaderTest, AJournalNotThereYetIsAStatusAndIsFoundOnceTheStationWritesIt) {
  // The loader is built before any journal exists at `path_`. The first answer is expected to be a
  // failed status that names the path.
  TrendLoader loader(path_, answers_.Collect());
  loader.Request({1, std::nullopt, {SHIFT, SHIFT + 10min}, false, 50});
  const std::vector<TrendAnswer> before = answers_.WaitFor(1);
  EXPECT_FALSE(before.front().status.IsOk());
  EXPECT_NE(before.front().status.Reason().find("no production journal yet"), std::string::npos)
      << before.front().status.Reason();
  EXPECT_NE(before.front().status.Reason().find(path_), std::string::npos);

  // Writing the journal after a failed read and then asking for the last coil checks that the
  // loader opens the file again rather than keeping the first failure.
  const ShiftJournal shift(path_);
  loader.Request({7, 0, {}, false, 20});
  const TrendAnswer after = answers_.WaitFor(2).back();
  EXPECT_EQ(after.id, 7u);
  ASSERT_TRUE(IsOk(after.status));
  ASSERT_TRUE(after.coil.has_value());
  EXPECT_EQ(after.coil->number, 2);
  EXPECT_EQ(SamplesIn(after.trace), shift.second.samples);
}

TEST_F(TrendLoaderTest, CoilsNotOnRecordAreRefusedWithTheirReason) {
  struct Case {
    const char* what;
    bool coilsWound;
    std::int64_t coil;
    const char* reason;
  };
  const std::vector<Case> cases = {
      {"a number never given", true, 9, "no coil 9"},
      {"the last coil of a journal without coils", false, 0, "no coil has been wound yet"},
      {"a number in a journal without coils", false, 1, "no coil 1"},
  };
  for (const Case& expected : cases) {
    SCOPED_TRACE(expected.what);
    // Each case has its own folder, so journals from earlier cases cannot leak in.
    windrel::testing::TempDir dir;
    const std::string path = dir.File("journal.db");
    if (expected.coilsWound) {
      // The ShiftJournal exists only to write the file; it is destroyed before the loader opens
      // it.
      const ShiftJournal shift(path);
    } else {
      // A journal holding only idle samples, written with the writer's default clock.
      journal::WriterOptions options;
      options.path = path;
      journal::JournalWriter writer(options);
      rig::PostIdleSamples(writer, SHIFT, SHIFT + 1min);
      writer.Flush();
    }
    Answers answers;
    TrendLoader loader(path, answers.Collect());
    loader.Request({1, expected.coil, {}, false, 20});
    const std::vector<TrendAnswer> got = answers.WaitFor(1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_FALSE(got.front().status.IsOk());
    EXPECT_NE(got.front().status.Reason().find(expected.reason), std::string::npos)
        << got.front().status.Reason();
    EXPECT_FALSE(got.front().coil.has_value());
  }
}

TEST_F(TrendLoaderTest, NeighboursSkipNumbersNotOnRecordAndAMissingRecipeLeavesTheTrace) {
  // JournalBuilder writes coil records directly, numbered 3, 5 and 9 with no samples, and stores
  // only the recipe keyed "ab3". Coils 5 and 9 therefore point at recipes that are not there.
  rig::JournalBuilder builder;
  ASSERT_TRUE(IsOk(builder.Create(path_)));
  for (std::int64_t number : {3, 5, 9}) {
    journal::CoilRecord coil;
    coil.number = number;
    coil.recipe = "Solenoid";
    coil.recipeSha256 = "ab" + std::to_string(number);
    coil.outcome = journal::Outcome::Completed;
    coil.started = SHIFT + std::chrono::minutes(number);
    coil.ended = coil.started + 30s;
    ASSERT_TRUE(IsOk(builder.AddCoil(coil)));
  }
  ASSERT_TRUE(IsOk(builder.AddRecipe("ab3", "rows of three")));
  builder.Close();

  struct Case {
    std::int64_t coil;
    std::int64_t earlier;
    std::int64_t later;
    bool recipe;
  };
  // Neighbours are the nearest numbers on record (3 and 9 for coil 5), not number ± 1. A missing
  // recipe fails only `recipeStatus` with "missing"; the answer's own status stays ok.
  const std::vector<Case> cases = {{3, 0, 5, true}, {5, 3, 9, false}, {9, 5, 0, false}};
  TrendLoader loader(path_, answers_.Collect());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].coil);
    // Ids here start at 0 and follow the loop index.
    loader.Request({i, cases[i].coil, {}, false, 20});
    const TrendAnswer answer = answers_.WaitFor(i + 1).back();
    ASSERT_TRUE(IsOk(answer.status));
    EXPECT_EQ(answer.earlierCoil, cases[i].earlier);
    EXPECT_EQ(answer.laterCoil, cases[i].later);
    EXPECT_EQ(answer.recipeStatus.IsOk(), cases[i].recipe) << answer.recipeStatus.Reason();
    EXPECT_EQ(answer.krm.empty(), !cases[i].recipe);
    if (!cases[i].recipe) {
      EXPECT_NE(answer.recipeStatus.Reason().find("missing"), std::string::npos);
    }
    EXPECT_EQ(answer.trace.from, SHIFT + std::chrono::minutes(cases[i].coil));
    // No samples were written, so the trace starts at the coil's start but has no filled buckets.
    EXPECT_TRUE(answer.trace.filled.empty());
  }
}

TEST_F(TrendLoaderTest, DestroyedWhileReadingItWaitsForTheReadAndAnswersNothingAfterwards) {
  const ShiftJournal shift(path_);
  Gate gate;
  std::atomic<bool> destroyed{false};
  std::atomic<bool> answeredAfterDestruction{false};
  // The loader lives on the heap so it can be destroyed on another thread while the gate holds its
  // read. The callback captures locals by reference, which works because the loader is destroyed
  // before they are.
  auto loader = std::make_unique<TrendLoader>(
      path_,
      [&](TrendAnswer answer) {
        (void)answer;
        // `destroyed` is set only after reset returns, so this records any answer delivered once
        // destruction has finished.
        if (destroyed) answeredAfterDestruction = true;
      },
      gate.HoldIds({1}));
  loader->Request({1, 1, {}, false, 100});
  ASSERT_TRUE(gate.WaitReached());
  // Queued behind the held read, this request should be dropped when the loader is destroyed.
  loader->Request({2, 0, {}, false, 100});  // waiting behind the read: dropped

  auto destroying = std::async(std::launch::async, [&] {
    loader.reset();
    destroyed = true;
  });
  // The destructor is (most likely) waiting by now; it must not return before the read ends.
  EXPECT_EQ(destroying.wait_for(100ms), std::future_status::timeout);
  gate.Open();
  // Once the gate opens the read ends and the destructor can return. `get()` rethrows anything
  // thrown while destroying.
  destroying.get();
  EXPECT_TRUE(destroyed);
  EXPECT_FALSE(answeredAfterDestruction);
}

}  // namespace
}  // namespace windrel::trends
