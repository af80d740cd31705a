#include <gtest/gtest.h>

#include "LoginSession.h"
#include "OperatorStore.h"
#include "RegistryStore.h"
#include "TempDir.h"

namespace windrel::operators {
namespace {

using namespace std::chrono_literals;

class LoginSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(AddOperator(store, "Maria", Role::Setter, "2468", "CARD-77"));
  }

  testing::TempDir dir;
  RegistryStore store{dir.File("registry.db")};
  std::chrono::steady_clock::time_point now{std::chrono::hours(1000)};
  std::vector<std::string> told;
  LoginSession session{store, [this] { return now; },
                       [this](const std::string& line) { told.push_back(line); }};
};

TEST_F(LoginSessionTest, PinAndBadgeLogInAndOut) {
  EXPECT_EQ(session.StatusText(), "Operator: none");
  LoginResult result = session.LoginWithPin("2468");
  EXPECT_EQ(result.outcome, LoginOutcome::LoggedIn);
  EXPECT_EQ(session.StatusText(), "Operator: Maria (setter)");
  EXPECT_EQ(session.CurrentRole(), Role::Setter);
  session.Logout();
  EXPECT_EQ(session.StatusText(), "Operator: none");
  result = session.LoginWithBadge("CARD-77");
  EXPECT_EQ(result.outcome, LoginOutcome::LoggedIn);
  EXPECT_EQ(session.LoginWithBadge("CARD-78").outcome, LoginOutcome::Refused);
  // A refused badge leaves whoever is logged in.
  EXPECT_EQ(session.StatusText(), "Operator: Maria (setter)");
  const std::vector<std::string> expected = {
      "Operator Maria (setter) logged in by PIN", "Operator Maria (setter) logged out",
      "Operator Maria (setter) logged in by badge", "Operator login refused: unknown badge"};
  EXPECT_EQ(told, expected);
  for (const std::string& line : told) {
    EXPECT_EQ(line.find("2468"), std::string::npos);
    EXPECT_EQ(line.find("CARD"), std::string::npos);
  }
}

TEST_F(LoginSessionTest, FiveWrongPinsLockTheLoginForAMinute) {
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(session.LoginWithPin("1111").outcome, LoginOutcome::Refused) << i;
  }
  EXPECT_EQ(session.LoginWithPin("1111").outcome, LoginOutcome::Locked);
  // Locked: even the right PIN and a known badge are refused, without being checked.
  now += 59s;
  LoginResult result = session.LoginWithPin("2468");
  EXPECT_EQ(result.outcome, LoginOutcome::Locked);
  EXPECT_EQ(result.text, "The login is locked for 1 more second after 5 wrong PINs");
  EXPECT_EQ(session.LoginWithBadge("CARD-77").outcome, LoginOutcome::Locked);
  EXPECT_FALSE(session.Current());
  now += 1s;
  EXPECT_EQ(session.LoginWithPin("2468").outcome, LoginOutcome::LoggedIn);
  EXPECT_EQ(told[4], "Operator login refused: unknown PIN; login locked for 60 seconds");
}

TEST_F(LoginSessionTest, ARightPinInBetweenStartsTheCountAgain) {
  for (int i = 0; i < 4; ++i) (void)session.LoginWithPin("1111");
  ASSERT_EQ(session.LoginWithPin("2468").outcome, LoginOutcome::LoggedIn);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(session.LoginWithPin("1111").outcome, LoginOutcome::Refused) << i;
  }
}

TEST_F(LoginSessionTest, IdleLogoutAfterTheLimitWithoutATouch) {
  session.SetIdleLimit(15min);
  ASSERT_EQ(session.LoginWithPin("2468").outcome, LoginOutcome::LoggedIn);
  now += 14min;
  session.Touched();
  now += 14min;
  EXPECT_FALSE(session.CheckIdle());
  EXPECT_TRUE(session.Current());
  now += 1min;
  EXPECT_TRUE(session.CheckIdle());
  EXPECT_FALSE(session.Current());
  EXPECT_EQ(told.back(), "Operator Maria (setter) logged out (idle)");
  EXPECT_FALSE(session.CheckIdle());  // nobody to log out, nothing told
  EXPECT_EQ(told.back(), "Operator Maria (setter) logged out (idle)");
}

}  // namespace
}  // namespace windrel::operators
