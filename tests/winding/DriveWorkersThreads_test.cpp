#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "DebugCheck.h"
#include "DriveWorkers.h"
#include "PlusText.h"
#include "SharedInt.h"
#include "TempDir.h"
#include "WorkerPriority.h"
#include "WorkerTestSupport.h"

namespace windrel::testing {
namespace {

using std::chrono::milliseconds;
using Strings = std::vector<std::string>;

// A window's worth of surroundings: the posted-update queue, the message dialog, the clock and
// the drive, with the workers over them.
class DriveWorkersTest : public ::testing::Test {
 protected:
  // A command that holds the lock until the test opens `release`, after one exchange.
  void HoldLockWithTransfer(Gate& holding, Gate& release) {
    ASSERT_TRUE(workers.RunCoilThread([&](std::stop_token) {
      link.Write("1.1", "transfer", "+1");
      holding.Open();
      release.Wait();
    }));
    ASSERT_TRUE(holding.WaitOpen());
  }

  DriveWorkers::Body Writes(std::string parameter, std::string value) {
    return [this, parameter, value](std::stop_token) { link.Write("1.1", parameter, value); };
  }

  QueuedUi ui;
  RecordingMessages messages;
  FakeClock clock;
  RecordingLink link;
  DriveWorkers workers{ui, messages, [this] { return clock.Now(); }};
};

// Home pressed while a poll worker holds the lock: its write goes out after the poll's
// exchanges, and the press itself returned without waiting for them.
TEST_F(DriveWorkersTest, CommandPressedDuringPollGoesOutAfterIt) {
  Gate polling, finishPoll;
  ASSERT_TRUE(workers.PollThread([&](std::stop_token) {
    link.Read("1.1", "18.01", nullptr, 0);
    polling.Open();
    finishPoll.Wait();
    link.Read("1.1", "18.16", nullptr, 0);
  }));
  ASSERT_TRUE(polling.WaitOpen());

  ASSERT_TRUE(workers.HomeThread(Writes("control18", "+1")));
  ASSERT_TRUE(WaitUntil([&] { return workers.WaitingForLock() == 1; }));
  EXPECT_EQ(link.Exchanges(), Strings{"18.01?"});

  finishPoll.Open();
  workers.WaitIdle();
  EXPECT_EQ(link.Exchanges(), (Strings{"18.01?", "18.16?", "control18=+1"}));
}

// Every worker runs one step above the window's thread, where the system lets it.
TEST_F(DriveWorkersTest, WorkersRunOneStepAboveTheWindowsPriority) {
  bool allowed = false;
  std::thread probe([&] { allowed = RaiseWorkerPriority(); });
  probe.join();
  if (!allowed) GTEST_SKIP() << "this process may not raise a thread's priority";

  errno = 0;
  const int window = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
  ASSERT_EQ(errno, 0);
  std::vector<int> seen;
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(workers.HomeThread([&](std::stop_token) {
      seen.push_back(getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())));
    }));
    ASSERT_TRUE(workers.PollThread([&](std::stop_token) {
      seen.push_back(getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())));
    }));
    workers.WaitIdle();
  }
  EXPECT_EQ(seen, std::vector<int>(4, window - 1));
}

// Commands queued on the lock go out in the order they were pressed, each whole.
TEST_F(DriveWorkersTest, QueuedCommandsGoOutInTheOrderPressed) {
  Gate holding, release;
  HoldLockWithTransfer(holding, release);
  ASSERT_TRUE(workers.CycleStartThread([&](std::stop_token) {
    for (const char* write : {"3a", "3b", "3c", "3d", "3e"}) link.Write("1.1", write, "+1");
  }));
  ASSERT_TRUE(workers.CycleStopThread(Writes("control7", "+2")));
  ASSERT_TRUE(workers.CycleResumeThread(Writes("resume", "+1")));
  ASSERT_TRUE(workers.HomeThread(Writes("control18", "+1")));
  ASSERT_TRUE(workers.SpindleJogThread(Writes("01.25", "+1")));
  ASSERT_TRUE(WaitUntil([&] { return workers.WaitingForLock() == 5; }));

  release.Open();
  workers.WaitIdle();
  EXPECT_EQ(link.Exchanges(), (Strings{"transfer=+1", "3a=+1", "3b=+1", "3c=+1", "3d=+1", "3e=+1",
                                       "control7=+2", "resume=+1", "control18=+1", "01.25=+1"}));
}

// The Auto/Manual worker sends the mode of the press, even when the window's mode has changed
// again before the worker got the lock.
TEST_F(DriveWorkersTest, ModeWorkerSendsTheModeTakenWhenPressed) {
  std::int32_t ManualMode = 1;
  Gate holding, release;
  HoldLockWithTransfer(holding, release);
  ASSERT_TRUE(workers.ModeThread(SharedLoad(ManualMode), [&](int mode, std::stop_token) {
    link.Write("1.1", "control11", Plus(mode));
  }));
  SharedStore(ManualMode, 0);
  ASSERT_TRUE(workers.ModeThread(SharedLoad(ManualMode), [&](int mode, std::stop_token) {
    link.Write("1.1", "control11", Plus(mode));
  }));

  release.Open();
  workers.WaitIdle();
  EXPECT_EQ(link.Exchanges(), (Strings{"transfer=+1", "control11=+1", "control11=+0"}));
}

struct WaitCase {
  const char* name;
  bool tick;
  milliseconds waited;
  bool runs;

  friend void PrintTo(const WaitCase& c, std::ostream* out) { *out << c.name; }
};

class DriveWorkersWaitTest : public DriveWorkersTest,
                             public ::testing::WithParamInterface<WaitCase> {};

// A drive tick whose worker waited 500 ms or more for the lock makes no exchange; a command is
// never dropped, however long it waited.
TEST_P(DriveWorkersWaitTest, DropsOnlyTicksThatWaitedTooLong) {
  const WaitCase& c = GetParam();
  Gate holding, release;
  HoldLockWithTransfer(holding, release);
  if (c.tick) {
    ASSERT_TRUE(workers.PulseThread(Writes("pulse", "+1")));
  } else {
    ASSERT_TRUE(workers.HomeThread(Writes("control18", "+1")));
  }
  clock.Advance(c.waited);

  release.Open();
  workers.WaitIdle();
  EXPECT_EQ(link.Exchanges().size(), c.runs ? 2u : 1u);
  EXPECT_TRUE(workers.Idle());
}

INSTANTIATE_TEST_SUITE_P(
    Waits, DriveWorkersWaitTest,
    ::testing::Values(WaitCase{"TickNotDelayed", true, milliseconds(0), true},
                      WaitCase{"TickJustInTime", true, milliseconds(499), true},
                      WaitCase{"TickAtTheLimit", true, milliseconds(500), false},
                      WaitCase{"TickLongAfter", true, milliseconds(5000), false},
                      WaitCase{"CommandLongAfter", false, milliseconds(60000), true}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// During a long RUN COIL transfer, the poll and pulse workers of ticks that waited 500 ms or more
// end without exchanges; a tick started less than 500 ms before the end polls after it.
TEST_F(DriveWorkersTest, TicksDuringALongTransferGiveUpAndTheLastOnePollsAfterIt) {
  Gate halfway, secondHalf, end, finish;
  ASSERT_TRUE(workers.RunCoilThread([&](std::stop_token stop) {
    for (int i = 0; i < 20 && !stop.stop_requested(); ++i) {
      link.Write("1.1", "row" + std::to_string(i), "+1");
      if (i == 9) {
        halfway.Open();
        secondHalf.Wait();
      }
    }
    end.Open();
    finish.Wait();
  }));
  ASSERT_TRUE(halfway.WaitOpen());
  // Ticks of the first half: one period apart, all behind the transfer.
  for (int tick = 0; tick < 3; ++tick) {
    ASSERT_TRUE(workers.PollThread(Writes("poll" + std::to_string(tick), "read")));
    ASSERT_TRUE(workers.PulseThread(Writes("pulse" + std::to_string(tick), "+1")));
    clock.Advance(milliseconds(500));
  }
  secondHalf.Open();
  ASSERT_TRUE(end.WaitOpen());
  // The last tick, 400 ms before the transfer ends.
  ASSERT_TRUE(workers.PollThread(Writes("poll3", "read")));
  ASSERT_TRUE(workers.PulseThread(Writes("pulse3", "+1")));
  clock.Advance(milliseconds(400));
  finish.Open();
  workers.WaitIdle();

  Strings expected;
  for (int i = 0; i < 20; ++i) expected.push_back("row" + std::to_string(i) + "=+1");
  expected.push_back("poll3=read");
  expected.push_back("pulse3=+1");
  EXPECT_EQ(link.Exchanges(), expected);
}

// A worker's modal message is shown on the user-interface thread while the worker keeps the
// lock: nothing else reaches the drive until the operator closed it.
TEST_F(DriveWorkersTest, ModalMessageIsShownOnTheWindowThreadWhileTheLockIsHeld) {
  ASSERT_TRUE(workers.PollThread([&](std::stop_token) {
    link.Write("1.1", "error", " 0");
    workers.Messages().ShowMessage("The Unidrive SYPT program has reported error code: 3.");
    link.Read("1.1", "current", nullptr, 0);
  }));
  ASSERT_TRUE(workers.HomeThread(Writes("control18", "+1")));
  ASSERT_TRUE(ui.WaitForPost());
  ASSERT_TRUE(WaitUntil([&] { return workers.WaitingForLock() == 1; }));
  EXPECT_EQ(link.Exchanges(), Strings{"error= 0"});

  messages.onShow = [&] { EXPECT_EQ(link.Exchanges(), Strings{"error= 0"}); };
  EXPECT_EQ(ui.RunPending(), 1);
  workers.WaitIdle();

  EXPECT_EQ(messages.Shown(), Strings{"The Unidrive SYPT program has reported error code: 3."});
  EXPECT_EQ(messages.Threads(), std::vector{std::this_thread::get_id()});
  EXPECT_EQ(link.Exchanges(), (Strings{"error= 0", "current?", "control18=+1"}));
}

// Inline mode hands the window's own thread the same sink: it shows at once, no queue.
TEST_F(DriveWorkersTest, MessageFromTheWindowThreadIsShownDirectly) {
  workers.Messages().ShowMessage("Recipe stop line not found.");
  EXPECT_EQ(messages.Shown(), Strings{"Recipe stop line not found."});
  EXPECT_EQ(ui.Queued(), 0);
}

// Closing the window while a worker waits for its message: the wait ends, the worker stops
// before its next exchange, and the message is never shown on the closing window.
TEST_F(DriveWorkersTest, ShutdownReleasesAWorkerWaitingForItsMessage) {
  ASSERT_TRUE(workers.PollThread([&](std::stop_token stop) {
    workers.Messages().ShowMessage("Addressing error");
    if (!stop.stop_requested()) link.Read("1.1", "current", nullptr, 0);
  }));
  ASSERT_TRUE(ui.WaitForPost());

  workers.Shutdown();
  EXPECT_EQ(ui.RunPending(), 1);
  EXPECT_TRUE(messages.Shown().empty());
  EXPECT_TRUE(link.Exchanges().empty());
}

// The operator closes the window from inside the open message dialog (its own event loop): the
// shutdown there must not wait for the worker that waits for this very dialog.
TEST_F(DriveWorkersTest, ShutdownFromInsideTheOpenMessageDoesNotDeadlock) {
  ASSERT_TRUE(workers.PollThread([&](std::stop_token stop) {
    workers.Messages().ShowMessage("Addressing error");
    if (!stop.stop_requested()) link.Read("1.1", "current", nullptr, 0);
  }));
  ASSERT_TRUE(workers.HomeThread(Writes("control18", "+1")));
  ASSERT_TRUE(ui.WaitForPost());
  messages.onShow = [&] { workers.Shutdown(); };

  EXPECT_EQ(ui.RunPending(), 1);
  EXPECT_EQ(messages.Shown(), Strings{"Addressing error"});
  EXPECT_TRUE(link.Exchanges().empty());
  EXPECT_TRUE(workers.Idle());
}

// Closing in the middle of a long transfer with workers queued behind it: the transfer ends
// after the exchange in progress, the queued workers give up, nothing is posted any more, and
// once Shutdown returned the drive and the recipe may go.
TEST_F(DriveWorkersTest, ShutdownDuringALongTransferEndsAfterTheExchangeInProgress) {
  auto drive = std::make_unique<RecordingLink>();
  auto recipeRows = std::make_unique<std::vector<int>>(100000, 7);
  Gate underway;
  ASSERT_TRUE(
      workers.RunCoilThread([&, d = drive.get(), rows = recipeRows.get()](std::stop_token stop) {
        for (std::size_t i = 0; i < rows->size() && !stop.stop_requested(); ++i) {
          d->Write("1.1", "row", std::to_string((*rows)[i]));
          if (i == 10) underway.Open();
          workers.Post([] {});
        }
      }));
  for (int tick = 0; tick < 3; ++tick) {
    ASSERT_TRUE(workers.PollThread(
        [&, d = drive.get()](std::stop_token) { d->Read("1.1", "poll", nullptr, 0); }));
  }
  ASSERT_TRUE(workers.CycleStopThread(
      [&, d = drive.get()](std::stop_token) { d->Write("1.1", "control7", "+2"); }));
  ASSERT_TRUE(underway.WaitOpen());

  workers.Shutdown();
  const Strings sent = drive->Exchanges();
  drive.reset();
  recipeRows.reset();

  EXPECT_GT(sent.size(), 10u);
  EXPECT_LT(sent.size(), 100000u);
  for (const std::string& exchange : sent) ASSERT_EQ(exchange, "row=7");
  EXPECT_TRUE(workers.Idle());
  const int postedBefore = ui.RunPending();
  workers.Post([] { ADD_FAILURE() << "posted after shutdown"; });
  EXPECT_EQ(ui.RunPending(), 0);
  EXPECT_LE(postedBefore, static_cast<int>(sent.size()));

  const Status late = workers.HomeThread(Writes("control18", "+1"));
  EXPECT_FALSE(late);
  EXPECT_EQ(late.Reason(), "HomeThread not started: the window is closing");
}

// A worker that is still running keeps the next command on a worker even with the setting off,
// so the window never writes inline in the middle of the worker's exchanges.
TEST_F(DriveWorkersTest, InlineModeWaitsUntilNoWorkerIsLeft) {
  EXPECT_FALSE(workers.UseWorker(0));
  EXPECT_TRUE(workers.UseWorker(1));
  Gate holding, release;
  HoldLockWithTransfer(holding, release);
  EXPECT_TRUE(workers.UseWorker(0));
  release.Open();
  workers.WaitIdle();
  EXPECT_FALSE(workers.UseWorker(0));
}

// Counters the pulse workers increment while the window reads and resets them: every count lands
// and no access races (the thread sanitizer run checks the latter).
TEST_F(DriveWorkersTest, SharedCountersTakeEveryCountFromTheWorkers) {
  std::int32_t CoilCount = 0;
  std::int32_t TotalCoilCount = 5;
  for (int coil = 0; coil < 20; ++coil) {
    ASSERT_TRUE(workers.CycleStartThread([&](std::stop_token) {
      SharedAdd(CoilCount, 1);
      SharedAdd(TotalCoilCount, 1);
    }));
    EXPECT_GE(SharedLoad(TotalCoilCount), SharedLoad(CoilCount));
  }
  workers.WaitIdle();
  EXPECT_EQ(SharedLoad(CoilCount), 20);
  EXPECT_EQ(SharedLoad(TotalCoilCount), 25);
}

// Inside the lock, successes are not logged; the window's own checks afterwards are.
TEST_F(DriveWorkersTest, WorkerBodiesRunWithSuccessLoggingSuspended) {
  TempDir dir;
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(dir.Path());
  TheDebugLog().Reset();
  DebugLogSetState(1);
  DebugLogOpen("WORKERS", nullptr, 1);

  ASSERT_TRUE(workers.PulseThread([](std::stop_token) { DEBUG_CHECK(1); }));
  workers.WaitIdle();
  DEBUG_CHECK(1);
  DebugLogClose();
  const std::string text = ReadText(dir.Path() / "WORKERS_DebugLog.html");
  TheDebugLog().Reset();
  std::filesystem::current_path(previous);

  EXPECT_EQ(text.find("Event 1 Succeded"), std::string::npos);
  EXPECT_NE(text.find("Event 2 Succeded"), std::string::npos);
}

}  // namespace
}  // namespace windrel::testing
