/*
 * Checks MakeLineSettings, which takes the termios a driver reports and returns the drive line's
 * settings: 19200 baud both ways, seven data bits, even parity, one stop bit, receiver on, raw
 * bytes with no line editing, echo, signals or translation, and reads that return after one byte
 * with no timer. Each test runs from an all-on and an all-off starting point, so every required
 * bit must be set or cleared on purpose. Flow control, modem line handling and the special
 * characters must pass through as found.
 */
#include "LineSettings.h"

#include <gtest/gtest.h>

#include <cstring>

namespace windrel {
namespace {

// The settings a driver may report: everything switched on, or everything off. What the
// protocol needs must come out the same from both; everything else must come out as found.
termios Found(bool everythingOn) {
  termios found;
  // Every byte is set first so no field is left uninitialised.
  std::memset(&found, everythingOn ? 0xff : 0x00, sizeof found);
  if (everythingOn) {
    // The all-on case gets its speed bits replaced by B9600 so it starts from a real rate; the
    // all-off case starts from B0, so either way MakeLineSettings must write the rate.
    found.c_cflag &= ~static_cast<tcflag_t>(CBAUD | CBAUDEX);
    found.c_cflag |= B9600;
  }
  return found;
}

class LineSettingsTest : public ::testing::TestWithParam<bool> {};

TEST_P(LineSettingsTest, SetsTheDriveLineAndRawBytes) {
  const termios made = MakeLineSettings(Found(GetParam()));

  EXPECT_EQ(cfgetospeed(&made), static_cast<speed_t>(B19200));
  EXPECT_EQ(cfgetispeed(&made), static_cast<speed_t>(B19200));
  EXPECT_EQ(made.c_cflag & CSIZE, static_cast<tcflag_t>(CS7));
  EXPECT_TRUE(made.c_cflag & PARENB);
  EXPECT_FALSE(made.c_cflag & PARODD) << "parity must be even";
  EXPECT_FALSE(made.c_cflag & CMSPAR) << "mark/space parity is not even parity";
  EXPECT_FALSE(made.c_cflag & CSTOPB) << "one stop bit";
  EXPECT_TRUE(made.c_cflag & CREAD);

  for (tcflag_t bit : {ICANON, ECHO, ECHOE, ECHONL, ISIG, IEXTEN}) {
    EXPECT_FALSE(made.c_lflag & bit) << "local flag " << bit;
  }
  for (tcflag_t bit : {ICRNL, INLCR, IGNCR, ISTRIP, PARMRK, BRKINT}) {
    EXPECT_FALSE(made.c_iflag & bit) << "input flag " << bit;
  }
  EXPECT_FALSE(made.c_oflag & OPOST);
  // VMIN 1 with VTIME 0 makes a read block until at least one byte is there, with no inter-byte
  // timer.
  EXPECT_EQ(made.c_cc[VMIN], 1);
  EXPECT_EQ(made.c_cc[VTIME], 0);
}

TEST_P(LineSettingsTest, LeavesFlowControlModemHandlingAndSpecialCharactersAsFound) {
  const termios found = Found(GetParam());
  const termios made = MakeLineSettings(found);

  for (tcflag_t bit : {IXON, IXOFF, IXANY, INPCK, IGNPAR}) {
    EXPECT_EQ(made.c_iflag & bit, found.c_iflag & bit) << "input flag " << bit;
  }
  for (tcflag_t bit : {tcflag_t{CRTSCTS}, tcflag_t{CLOCAL}, tcflag_t{HUPCL}}) {
    EXPECT_EQ(made.c_cflag & bit, found.c_cflag & bit) << "control flag " << bit;
  }
  for (int index : {VSTART, VSTOP, VINTR, VQUIT, VEOF, VERASE, VKILL, VSUSP}) {
    EXPECT_EQ(made.c_cc[index], found.c_cc[index]) << "special character " << index;
  }
}

// Names the two runs in the test list.
std::string DriverName(const ::testing::TestParamInfo<bool>& row) {
  return row.param ? "AllOn" : "AllOff";
}

INSTANTIATE_TEST_SUITE_P(FromAnyDriver, LineSettingsTest, ::testing::Bool(), DriverName);

}  // namespace
}  // namespace windrel
