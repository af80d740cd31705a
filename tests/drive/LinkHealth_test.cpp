// The drive link's state as the operator's status line tells it: what each kind of failure
// reads as, and the station's link noting a pulled adapter and its return.
#include "LinkHealth.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "DriveControllerLink.h"
#include "DriveLink.h"
#include "DriveLinkTest.h"
#include "DriveParameters.h"
#include "Frames.h"

namespace windrel {
namespace {

using namespace std::chrono_literals;

// 14:03:07 UTC on a day in 2024.
constexpr std::chrono::system_clock::time_point kGood{std::chrono::seconds(1717250587)};

// The expected clock times are kGood and offsets from it read in UTC, so TZ is forced to UTC for
// each test and put back afterwards; tzset makes each change reach the C time functions.
class LinkStatusTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tz = std::getenv("TZ");
    savedTz_ = tz ? tz : "";
    hadTz_ = tz != nullptr;
    ::setenv("TZ", "UTC", 1);
    ::tzset();
  }
  void TearDown() override {
    if (hadTz_) {
      ::setenv("TZ", savedTz_.c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
    ::tzset();
  }

 private:
  std::string savedTz_;
  // Kept apart from savedTz_ so an unset TZ is unset again rather than set to an empty string.
  bool hadTz_ = false;
};

// One outcome noted after a good exchange: what the link reported, the port's state and reason,
// and the expected state and status line.
struct TextCase {
  const char* name;
  LinkResult result;
  bool portOpen;
  bool reopenPending;
  const char* portReason;
  LinkState state;
  const char* text;
};

TEST_F(LinkStatusTextTest, EachOutcomeAfterAGoodExchangeReadsAsTheOperatorNeedsIt) {
  const TextCase cases[] = {
      // The answer 5 s later is the last good exchange now.
      {"answered",
       {},
       true,
       false,
       "",
       LinkState::Connected,
       "Drive link: connected, last good exchange at 14:03:12"},
      {"silent drive",
       {DriveFault::NoReply, {}},
       true,
       false,
       "",
       LinkState::NoReply,
       "Drive link: no reply from the drive (last good exchange at 14:03:07)"},
      {"refused",
       {DriveFault::NegativeAcknowledge, {}},
       true,
       false,
       "",
       LinkState::Refused,
       "Drive link: refused: negative acknowledge (last good exchange at 14:03:07)"},
      {"unknown parameter",
       {DriveFault::NoSuchParameter, {}},
       true,
       false,
       "",
       LinkState::Refused,
       "Drive link: refused: parameter does not exist (last good exchange at 14:03:07)"},
      {"garbled",
       {DriveFault::BadBlockCheck, {}},
       true,
       false,
       "",
       LinkState::Garbled,
       "Drive link: exchange failed: bad block check (last good exchange at 14:03:07)"},
      // The protocol only saw a missing reply; the port knows the device went away.
      {"adapter pulled mid-read",
       {DriveFault::NoReply, {}},
       false,
       true,
       "device /dev/ttyUSB0 went away: Input/output error",
       LinkState::PortGone,
       "Drive link: port gone, reopening: device /dev/ttyUSB0 went away: Input/output error "
       "(last good exchange at 14:03:07)"},
      {"never opened",
       {DriveFault::PortNotOpen, "cannot open /dev/ttyS0: No such file"},
       false,
       false,
       "cannot open /dev/ttyS0: No such file",
       LinkState::PortClosed,
       "Drive link: port not open: cannot open /dev/ttyS0: No such file"},
  };
  // Each case gets a fresh record holding a good exchange at kGood and then its outcome 5 s later.
  // Only success moves the time on, to 14:03:12; failures keep 14:03:07 in brackets, and the
  // never-opened text carries no time even though a good exchange was noted.
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.name);
    LinkHealthRecord record;
    record.Note({}, true, false, "", kGood);
    record.Note(c.result, c.portOpen, c.reopenPending, c.portReason, kGood + 5s);
    const LinkHealth health = record.Snapshot();
    EXPECT_EQ(health.state, c.state);
    EXPECT_EQ(LinkStatusText(health), c.text);
  }
}

// A fresh record has no last good time, and a failure noted next says so in place of a time.
TEST_F(LinkStatusTextTest, BeforeAnyAnswerTheLineSaysSo) {
  LinkHealthRecord record;
  EXPECT_EQ(LinkStatusText(record.Snapshot()), "Drive link: no exchange yet");
  record.Note({DriveFault::NoReply, {}}, true, false, "", kGood);
  EXPECT_EQ(LinkStatusText(record.Snapshot()),
            "Drive link: no reply from the drive (no good exchange yet)");
}

// Good at 14:03:07, port gone a second later, good again at 9 s: the state is Connected, the time
// moves to 14:03:16, and the leftover port reason is dropped although it is still passed in.
TEST_F(LinkStatusTextTest, AGoodExchangeAfterFailuresMovesTheTimeOnAndClearsTheReason) {
  LinkHealthRecord record;
  record.Note({}, true, false, "", kGood);
  record.Note({DriveFault::NoReply, {}}, false, true, "device gone", kGood + 1s);
  record.Note({}, true, false, "device gone", kGood + 9s);
  const LinkHealth health = record.Snapshot();
  EXPECT_EQ(health.state, LinkState::Connected);
  EXPECT_TRUE(health.reason.empty());
  EXPECT_EQ(LinkStatusText(health), "Drive link: connected, last good exchange at 14:03:16");
}

// link is declared after the base class, whose drive and port are built first, so it can bind to
// both.
class StationLinkHealthTest : public test::DriveLinkTest {
 protected:
  LinkResult Read() {
    unsigned char data[DATA_SIZE] = {};
    return link.Read(SPINDLE_ADDRESS, "01.23", data, DATA_SIZE);
  }

  DriveControllerLink link{drive, port};
};

TEST_F(StationLinkHealthTest, APulledAdapterAndItsReturnAreNoted) {
  // A zero reopen interval lets the port try to reopen without waiting.
  port.SetReopenInterval(0ms);
  // The first exchange answers +42; the second takes the read request and then the device vanishes
  // without answering.
  peer.Serve({{10, {{test::ReadReplyFrame("01.23", "+42")}}}, {10, {}, /*vanish=*/true}});
  ASSERT_TRUE(Read().Ok());
  EXPECT_EQ(link.Health().state, LinkState::Connected);
  ASSERT_TRUE(link.Health().lastGood.has_value());

  // The read fails, and health reports the port gone with the port's reason rather than a plain
  // NoReply.
  EXPECT_FALSE(Read().Ok());
  LinkHealth gone = link.Health();
  EXPECT_EQ(gone.state, LinkState::PortGone);
  EXPECT_NE(gone.reason.find("went away"), std::string::npos) << gone.reason;
  EXPECT_NE(LinkStatusText(gone).find("port gone, reopening"), std::string::npos);
  // Drains the recorded requests before the device comes back.
  peer.Requests();

  // Once the device reappears, the next read must reopen the port and succeed, bringing the state
  // back to Connected.
  peer.Reappear();
  peer.Serve({{10, {{test::ReadReplyFrame("01.23", "+43")}}}});
  EXPECT_TRUE(Read().Ok()) << port.LastError();
  EXPECT_EQ(link.Health().state, LinkState::Connected);
}

}  // namespace
}  // namespace windrel
