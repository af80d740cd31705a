// Who is logged in at the station, and the rules of logging in and out: a PIN or a badge logs
// an operator in, five wrong PINs in a row lock the login for a minute, and a station left
// untouched logs its operator out. Time comes from a clock the caller gives, so that tests can
// drive it. Every login, refusal and logout is told to `tell` (never the PIN or the badge).
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "Roles.h"
#include "Status.h"

namespace windrel {
class RegistryStore;
}

namespace windrel::operators {

struct OperatorRecord;

using Clock = std::function<std::chrono::steady_clock::time_point()>;

inline constexpr int WRONG_PINS_BEFORE_LOCK = 5;
inline constexpr std::chrono::seconds LOCK_TIME{60};

struct LoggedIn {
  std::string name;
  Role role = Role::Operator;
};

enum class LoginOutcome {
  LoggedIn,
  Refused,  // an unknown PIN or badge
  Locked,   // too many wrong PINs lately; nothing was checked
  Failed,   // the store could not be read
};

struct LoginResult {
  LoginOutcome outcome = LoginOutcome::Refused;
  std::string text;  // what the operator reads
};

class LoginSession {
 public:
  // `tell` gets the journal's line of each login, refusal and logout.
  LoginSession(RegistryStore& store, Clock clock, std::function<void(const std::string&)> tell);

  void SetIdleLimit(std::chrono::minutes limit) { idleLimit_ = limit; }

  LoginResult LoginWithPin(const std::string& pin);
  LoginResult LoginWithBadge(const std::string& badge);
  // `why` ends the journal's line: "logged out", "logged out (idle)".
  void Logout(const std::string& why = "logged out");

  // A touch anywhere on the station: the idle time starts again.
  void Touched();
  // Logs the operator out when the station was idle for the limit; true when it did.
  bool CheckIdle();

  const std::optional<LoggedIn>& Current() const { return current_; }
  std::optional<Role> CurrentRole() const;
  // "Operator: NAME (ROLE)" or "Operator: none".
  std::string StatusText() const;
  // The seconds the login stays locked; 0 when it is not.
  long long LockedSeconds() const;

 private:
  LoginResult Finish(const std::optional<OperatorRecord>& found, const Status& read,
                     const char* how, bool counts);

  RegistryStore& store_;
  Clock clock_;
  std::function<void(const std::string&)> tell_;
  std::chrono::minutes idleLimit_{15};
  std::optional<LoggedIn> current_;
  std::chrono::steady_clock::time_point lastTouch_{};
  int wrongPins_ = 0;
  std::optional<std::chrono::steady_clock::time_point> lockedUntil_;
};

}  // namespace windrel::operators
