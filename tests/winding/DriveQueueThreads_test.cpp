#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "DebugCheck.h"
#include "DriveQueue.h"
#include "PlusText.h"
#include "TempDir.h"
#include "ThreadPriority.h"
#include "WorkerPriority.h"
#include "WorkerTestSupport.h"

namespace windrel::testing {
namespace {

using std::chrono::milliseconds;
using Strings = std::vector<std::string>;

// The threads of this process.
std::size_t ThreadCount() {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    ++count;
  }
  return count;
}

// A window's worth of surroundings: the posted-update queue, the message dialog, the clock and
// the drive, with the drive queue over them.
class DriveQueueTest : public ::testing::Test {
 protected:
  // A command that keeps the line until the test opens `release`, after one exchange.
  void HoldLineWithTransfer(Gate& holding, Gate& release) {
    ASSERT_TRUE(queue.Queue("RUN COIL", DriveQueue::Kind::Command, [&](std::stop_token) {
      link.Write("1.1", "transfer", "+1");
      holding.Open();
      release.Wait();
    }));
    ASSERT_TRUE(holding.WaitOpen());
  }

  DriveQueue::Job Writes(std::string parameter, std::string value) {
    return [this, parameter, value](std::stop_token) { link.Write("1.1", parameter, value); };
  }

  QueuedUi ui;
  RecordingMessages messages;
  ManualClock clock;
  RecordingLink link;
  DriveQueue queue{ui, messages, [this] { return clock.Now(); }};
};

// Home pressed while a poll runs: its write goes out after the poll's
// exchanges, and the press itself returned without waiting for them.
TEST_F(DriveQueueTest, CommandPressedDuringPollGoesOutAfterIt) {
  Gate polling, finishPoll;
  ASSERT_TRUE(queue.Queue("The drive poll", DriveQueue::Kind::Poll, [&](std::stop_token) {
    link.Read("1.1", "18.01", nullptr, 0);
    polling.Open();
    finishPoll.Wait();
    link.Read("1.1", "18.16", nullptr, 0);
  }));
  ASSERT_TRUE(polling.WaitOpen());

  ASSERT_TRUE(queue.Queue("Home", DriveQueue::Kind::Command, Writes("control18", "+1")));
  ASSERT_TRUE(WaitUntil([&] { return queue.Waiting() == 1; }));
  EXPECT_EQ(link.Exchanges(), Strings{"18.01?"});

  finishPoll.Open();
  queue.WaitIdle();
  EXPECT_EQ(link.Exchanges(), (Strings{"18.01?", "18.16?", "control18=+1"}));
}

// Every job runs at the priority a raised thread has (the real-time class where the system
// grants it, else one nice step above the window's thread).
TEST_F(DriveQueueTest, JobsRunAtTheWorkersRaisedPriority) {
  bool allowed = false;
  ThreadPriority raised;
  std::thread probe([&] {
    allowed = RaiseWorkerPriority();
    raised = CallingThreadPriority();
  });
  probe.join();
  if (!allowed) GTEST_SKIP() << "this process may not raise a thread's priority";
  ASSERT_NE(raised, CallingThreadPriority());

  std::vector<ThreadPriority> seen;
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(queue.Queue("Home", DriveQueue::Kind::Command,
                            [&](std::stop_token) { seen.push_back(CallingThreadPriority()); }));
    ASSERT_TRUE(queue.Queue("The drive poll", DriveQueue::Kind::Poll,
                            [&](std::stop_token) { seen.push_back(CallingThreadPriority()); }));
    queue.WaitIdle();
  }
  EXPECT_EQ(seen, std::vector<ThreadPriority>(4, raised));
}

// Commands queued behind a transfer go out in the order they were pressed, each whole.
TEST_F(DriveQueueTest, QueuedCommandsGoOutInTheOrderPressed) {
  Gate holding, release;
  HoldLineWithTransfer(holding, release);
  ASSERT_TRUE(queue.Queue("Cycle Start", DriveQueue::Kind::Command, [&](std::stop_token) {
    for (const char* write : {"3a", "3b", "3c", "3d", "3e"}) link.Write("1.1", write, "+1");
  }));
  ASSERT_TRUE(queue.Queue("Cycle Stop", DriveQueue::Kind::Command, Writes("control7", "+2")));
  ASSERT_TRUE(queue.Queue("Cycle Resume", DriveQueue::Kind::Command, Writes("resume", "+1")));
  ASSERT_TRUE(queue.Queue("Home", DriveQueue::Kind::Command, Writes("control18", "+1")));
  ASSERT_TRUE(queue.Queue("Spindle Jog", DriveQueue::Kind::Command, Writes("01.25", "+1")));
  ASSERT_TRUE(WaitUntil([&] { return queue.Waiting() == 5; }));

  release.Open();
  queue.WaitIdle();
  EXPECT_EQ(link.Exchanges(), (Strings{"transfer=+1", "3a=+1", "3b=+1", "3c=+1", "3d=+1", "3e=+1",
                                       "control7=+2", "resume=+1", "control18=+1", "01.25=+1"}));
}

// A stop goes out at the next exchange: ahead of the jobs waiting, and between two exchanges of
// the job that holds the line (which then goes on), stops in the order touched.
TEST_F(DriveQueueTest, AStopGoesOutAtTheNextExchange) {
  Gate holding, release;
  ASSERT_TRUE(queue.Queue("RUN COIL", DriveQueue::Kind::Command, [&](std::stop_token) {
    for (int exchange = 0; exchange < 4; ++exchange) {
      queue.RunUrgent();
      link.Write("1.1", "transfer", std::to_string(exchange));
      if (exchange == 1) {
        holding.Open();
        release.Wait();
      }
    }
  }));
  ASSERT_TRUE(holding.WaitOpen());
  ASSERT_TRUE(queue.Queue("Home", DriveQueue::Kind::Command, Writes("control18", "+1")));
  ASSERT_TRUE(queue.Queue("The drive poll", DriveQueue::Kind::Poll, Writes("poll", "+0")));
  ASSERT_TRUE(queue.Queue("Cycle Stop", DriveQueue::Kind::Stop, Writes("control7", "+2")));
  ASSERT_TRUE(queue.Queue("Cycle Stop", DriveQueue::Kind::Stop, Writes("control7", "again")));
  release.Open();
  queue.WaitIdle();
  EXPECT_EQ(link.Exchanges(), (Strings{"transfer=0", "transfer=1", "control7=+2", "control7=again",
                                       "transfer=2", "transfer=3", "control18=+1", "poll=+0"}));
}

// A job that lets nothing through keeps the line to its end; the stop is then first in line.
TEST_F(DriveQueueTest, AStopWaitsOnlyForAJobThatDoesNotYield) {
  Gate holding, release;
  HoldLineWithTransfer(holding, release);
  ASSERT_TRUE(queue.Queue("Home", DriveQueue::Kind::Command, Writes("control18", "+1")));
  ASSERT_TRUE(queue.Queue("Cycle Stop", DriveQueue::Kind::Stop, Writes("control7", "+2")));
  release.Open();
  queue.WaitIdle();
  EXPECT_EQ(link.Exchanges(), (Strings{"transfer=+1", "control7=+2", "control18=+1"}));
}

// The drive thread's own beat runs without the window's thread: nothing here drains the
// posted updates or calls a timer. Off, it stops, and the window's thread may use the line.
TEST_F(DriveQueueTest, TheBeatRunsOnItsOwnClockUntilItIsTurnedOff) {
  queue.StartBeat(milliseconds(20), Writes("pulse", "+1"));
  ASSERT_TRUE(WaitUntil([&] { return link.Exchanges().size() >= 5; }));
  EXPECT_TRUE(queue.UseDriveThread(1));
  // Turned off by the inline mode's check: once the beat in progress ended the line is free.
  ASSERT_TRUE(WaitUntil([&] { return !queue.UseDriveThread(0); }));
  const auto beats = link.Exchanges().size();
  ASSERT_TRUE(queue.Queue("Home", DriveQueue::Kind::Command, Writes("control18", "+1")));
  queue.WaitIdle();
  EXPECT_EQ(link.Exchanges().size(), beats + 1);
  EXPECT_EQ(link.Exchanges().back(), "control18=+1");
}

// Ticks while a job's message stays open: each tick takes the place of the one still waiting,
// so the queue holds at most one poll and one pulse besides the commands, no thread is started,
// and once the operator closed the message the newest tick runs, then the command.
TEST_F(DriveQueueTest, TicksCoalesceWhileAMessageStaysOpen) {
  ASSERT_TRUE(queue.Queue("The drive poll", DriveQueue::Kind::Poll, [&](std::stop_token) {
    queue.Messages().ShowMessage("The Unidrive SYPT program has reported error code: 3.");
  }));
  ASSERT_TRUE(ui.WaitForPost());
  const auto threads = ThreadCount();
  for (int tick = 0; tick < 200; ++tick) {
    ASSERT_TRUE(queue.Queue("The drive poll", DriveQueue::Kind::Poll,
                            Writes("poll", std::to_string(tick))));
    ASSERT_TRUE(queue.Queue("The program pulse", DriveQueue::Kind::Pulse,
                            Writes("pulse", std::to_string(tick))));
    if (tick == 100) {
      ASSERT_TRUE(queue.Queue("Home", DriveQueue::Kind::Command, Writes("control18", "+1")));
    }
    ASSERT_LE(queue.Waiting(), 3);
  }
  EXPECT_EQ(ThreadCount(), threads);
  EXPECT_TRUE(link.Exchanges().empty());

  EXPECT_EQ(ui.RunPending(), 1);
  queue.WaitIdle();
  EXPECT_EQ(link.Exchanges(), (Strings{"poll=199", "pulse=199", "control18=+1"}));
}

struct WaitCase {
  const char* name;
  bool tick;
  milliseconds waited;
  bool runs;

  friend void PrintTo(const WaitCase& c, std::ostream* out) { *out << c.name; }
};

class DriveQueueWaitTest : public DriveQueueTest, public ::testing::WithParamInterface<WaitCase> {};

// A drive tick whose job waited 500 ms or more makes no exchange; a command is
// never dropped, however long it waited.
TEST_P(DriveQueueWaitTest, DropsOnlyTicksThatWaitedTooLong) {
  const WaitCase& c = GetParam();
  Gate holding, release;
  HoldLineWithTransfer(holding, release);
  if (c.tick) {
    ASSERT_TRUE(queue.Queue("The program pulse", DriveQueue::Kind::Pulse, Writes("pulse", "+1")));
  } else {
    ASSERT_TRUE(queue.Queue("Home", DriveQueue::Kind::Command, Writes("control18", "+1")));
  }
  clock.Advance(c.waited);

  release.Open();
  queue.WaitIdle();
  EXPECT_EQ(link.Exchanges().size(), c.runs ? 2u : 1u);
  EXPECT_TRUE(queue.Idle());
}

INSTANTIATE_TEST_SUITE_P(
    Waits, DriveQueueWaitTest,
    ::testing::Values(WaitCase{"TickNotDelayed", true, milliseconds(0), true},
                      WaitCase{"TickJustInTime", true, milliseconds(499), true},
                      WaitCase{"TickAtTheLimit", true, milliseconds(500), false},
                      WaitCase{"TickLongAfter", true, milliseconds(5000), false},
                      WaitCase{"CommandLongAfter", false, milliseconds(60000), true}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// During a long RUN COIL transfer, ticks that waited 500 ms or more end without exchanges; a
// tick queued less than 500 ms before the end polls after it.
TEST_F(DriveQueueTest, TicksDuringALongTransferGiveUpAndTheLastOnePollsAfterIt) {
  Gate halfway, secondHalf, end, finish;
  ASSERT_TRUE(queue.Queue("RUN COIL", DriveQueue::Kind::Command, [&](std::stop_token stop) {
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
    ASSERT_TRUE(queue.Queue("The drive poll", DriveQueue::Kind::Poll,
                            Writes("poll" + std::to_string(tick), "read")));
    ASSERT_TRUE(queue.Queue("The program pulse", DriveQueue::Kind::Pulse,
                            Writes("pulse" + std::to_string(tick), "+1")));
    clock.Advance(milliseconds(500));
  }
  secondHalf.Open();
  ASSERT_TRUE(end.WaitOpen());
  // The last tick, 400 ms before the transfer ends.
  ASSERT_TRUE(queue.Queue("The drive poll", DriveQueue::Kind::Poll, Writes("poll3", "read")));
  ASSERT_TRUE(queue.Queue("The program pulse", DriveQueue::Kind::Pulse, Writes("pulse3", "+1")));
  clock.Advance(milliseconds(400));
  finish.Open();
  queue.WaitIdle();

  Strings expected;
  for (int i = 0; i < 20; ++i) expected.push_back("row" + std::to_string(i) + "=+1");
  expected.push_back("poll3=read");
  expected.push_back("pulse3=+1");
  EXPECT_EQ(link.Exchanges(), expected);
}

// A job's modal message is shown on the window's thread while the job waits: nothing else
// reaches the drive until the operator closed it.
TEST_F(DriveQueueTest, ModalMessageIsShownOnTheWindowThreadWhileTheLineWaits) {
  ASSERT_TRUE(queue.Queue("The drive poll", DriveQueue::Kind::Poll, [&](std::stop_token) {
    link.Write("1.1", "error", " 0");
    queue.Messages().ShowMessage("The Unidrive SYPT program has reported error code: 3.");
    link.Read("1.1", "current", nullptr, 0);
  }));
  ASSERT_TRUE(queue.Queue("Home", DriveQueue::Kind::Command, Writes("control18", "+1")));
  ASSERT_TRUE(ui.WaitForPost());
  ASSERT_TRUE(WaitUntil([&] { return queue.Waiting() == 1; }));
  EXPECT_EQ(link.Exchanges(), Strings{"error= 0"});

  EXPECT_TRUE(queue.WaitingForOperator());
  messages.onShow = [&] { EXPECT_EQ(link.Exchanges(), Strings{"error= 0"}); };
  EXPECT_EQ(ui.RunPending(), 1);
  queue.WaitIdle();
  EXPECT_FALSE(queue.WaitingForOperator());

  EXPECT_EQ(messages.Shown(), Strings{"The Unidrive SYPT program has reported error code: 3."});
  EXPECT_EQ(messages.Threads(), std::vector{std::this_thread::get_id()});
  EXPECT_EQ(link.Exchanges(), (Strings{"error= 0", "current?", "control18=+1"}));
}

// Inline mode hands the window's own thread the same sink: it shows at once, no queue.
TEST_F(DriveQueueTest, MessageFromTheWindowThreadIsShownDirectly) {
  queue.Messages().ShowMessage("Recipe stop line not found.");
  EXPECT_EQ(messages.Shown(), Strings{"Recipe stop line not found."});
  EXPECT_EQ(ui.Queued(), 0);
}

// Closing the window while a job waits for its message: the wait ends, the job stops
// before its next exchange, and the message is never shown on the closing window.
TEST_F(DriveQueueTest, ShutdownReleasesAJobWaitingForItsMessage) {
  ASSERT_TRUE(queue.Queue("The drive poll", DriveQueue::Kind::Poll, [&](std::stop_token stop) {
    queue.Messages().ShowMessage("Addressing error");
    if (!stop.stop_requested()) link.Read("1.1", "current", nullptr, 0);
  }));
  ASSERT_TRUE(ui.WaitForPost());

  queue.Shutdown();
  EXPECT_EQ(ui.RunPending(), 1);
  EXPECT_TRUE(messages.Shown().empty());
  EXPECT_TRUE(link.Exchanges().empty());
}

// The operator closes the window from inside the open message dialog (its own event loop): the
// shutdown there must not wait for the job that waits for this very dialog.
TEST_F(DriveQueueTest, ShutdownFromInsideTheOpenMessageDoesNotDeadlock) {
  ASSERT_TRUE(queue.Queue("The drive poll", DriveQueue::Kind::Poll, [&](std::stop_token stop) {
    queue.Messages().ShowMessage("Addressing error");
    if (!stop.stop_requested()) link.Read("1.1", "current", nullptr, 0);
  }));
  ASSERT_TRUE(queue.Queue("Home", DriveQueue::Kind::Command, Writes("control18", "+1")));
  ASSERT_TRUE(ui.WaitForPost());
  messages.onShow = [&] { queue.Shutdown(); };

  EXPECT_EQ(ui.RunPending(), 1);
  EXPECT_EQ(messages.Shown(), Strings{"Addressing error"});
  EXPECT_TRUE(link.Exchanges().empty());
  EXPECT_TRUE(queue.Idle());
}

// Closing in the middle of a long transfer with jobs queued behind it: the transfer ends
// after the exchange in progress, the queued jobs are dropped, nothing is posted any more, and
// once Shutdown returned the drive and the recipe may go.
TEST_F(DriveQueueTest, ShutdownDuringALongTransferEndsAfterTheExchangeInProgress) {
  auto drive = std::make_unique<RecordingLink>();
  auto recipeRows = std::make_unique<std::vector<int>>(100000, 7);
  Gate underway;
  ASSERT_TRUE(queue.Queue("RUN COIL", DriveQueue::Kind::Command,
                          [&, d = drive.get(), rows = recipeRows.get()](std::stop_token stop) {
                            for (std::size_t i = 0; i < rows->size() && !stop.stop_requested();
                                 ++i) {
                              d->Write("1.1", "row", std::to_string((*rows)[i]));
                              queue.Post([] {});
                              if (i != 10) continue;
                              underway.Open();
                              // A raised drive thread may outrun the window's thread: the
                              // transfer is still under way when the close comes.
                              while (!stop.stop_requested()) {
                                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                              }
                            }
                          }));
  for (int tick = 0; tick < 3; ++tick) {
    ASSERT_TRUE(
        queue.Queue("The drive poll", DriveQueue::Kind::Poll,
                    [&, d = drive.get()](std::stop_token) { d->Read("1.1", "poll", nullptr, 0); }));
  }
  ASSERT_TRUE(
      queue.Queue("Cycle Stop", DriveQueue::Kind::Command,
                  [&, d = drive.get()](std::stop_token) { d->Write("1.1", "control7", "+2"); }));
  ASSERT_TRUE(underway.WaitOpen());

  queue.Shutdown();
  const Strings sent = drive->Exchanges();
  drive.reset();
  recipeRows.reset();

  EXPECT_GT(sent.size(), 10u);
  EXPECT_LT(sent.size(), 100000u);
  for (const std::string& exchange : sent) ASSERT_EQ(exchange, "row=7");
  EXPECT_TRUE(queue.Idle());
  const int postedBefore = ui.RunPending();
  queue.Post([] { ADD_FAILURE() << "posted after shutdown"; });
  EXPECT_EQ(ui.RunPending(), 0);
  EXPECT_LE(postedBefore, static_cast<int>(sent.size()));

  const Status late = queue.Queue("Home", DriveQueue::Kind::Command, Writes("control18", "+1"));
  EXPECT_FALSE(late);
  EXPECT_EQ(late.Reason(), "Home not sent: the window is closing");
}

// A job that is still running keeps the next command on the drive thread even with the setting
// off, so the window never writes inline in the middle of the job's exchanges.
TEST_F(DriveQueueTest, InlineModeWaitsUntilTheQueueIsEmpty) {
  EXPECT_FALSE(queue.UseDriveThread(0));
  EXPECT_TRUE(queue.UseDriveThread(1));
  Gate holding, release;
  HoldLineWithTransfer(holding, release);
  EXPECT_TRUE(queue.UseDriveThread(0));
  release.Open();
  queue.WaitIdle();
  EXPECT_FALSE(queue.UseDriveThread(0));
}

// Inside a job, successes are not logged; the window's own checks afterwards are.
TEST_F(DriveQueueTest, JobsRunWithSuccessLoggingSuspended) {
  TempDir dir;
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(dir.Path());
  TheDebugLog().Reset();
  DebugLogSetState(1);
  DebugLogOpen("WORKERS", nullptr, 1);

  ASSERT_TRUE(queue.Queue("The program pulse", DriveQueue::Kind::Pulse,
                          [](std::stop_token) { DEBUG_CHECK(1); }));
  queue.WaitIdle();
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
