/*
 * Keeps at most one logged-in operator and the lock and idle state around it. LoginWithPin and
 * LoginWithBadge both check the lock first, then look the secret up in the store and hand the
 * result to Finish, which sets the outcome, the journal line and the counters. Only unknown PINs
 * count towards the lock; a lock, once set, refuses badges as well. The idle logout happens only
 * when the caller polls CheckIdle, and Touched and each login restart the idle time it measures.
 */
#include "LoginSession.h"

#include "OperatorStore.h"

namespace windrel::operators {

namespace {

// Singular only for exactly one: Seconds(1) gives "1 more second", Seconds(2) gives "2 more
// seconds".
std::string Seconds(long long count) {
  return std::to_string(count) + (count == 1 ? " more second" : " more seconds");
}

}  // namespace

LoginSession::LoginSession(RegistryStore& store, Clock clock,
                           std::function<void(const std::string&)> tell)
    : store_(store), clock_(std::move(clock)), tell_(std::move(tell)) {
  // Gives the idle time a defined start; CheckIdle ignores it until someone logs in, and Finish
  // sets it again then.
  lastTouch_ = clock_();
}

std::optional<Role> LoginSession::CurrentRole() const {
  if (!current_) return std::nullopt;
  return current_->role;
}

std::string LoginSession::StatusText() const {
  if (!current_) return "Operator: none";
  return "Operator: " + current_->name + " (" + std::string(RoleName(current_->role)) + ")";
}

long long LoginSession::LockedSeconds() const {
  if (!lockedUntil_) return 0;
  // lockedUntil_ stays set after the lock runs out, so the comparison with now, not the optional
  // alone, decides whether the login is still locked.
  const auto left = *lockedUntil_ - clock_();
  if (left <= std::chrono::steady_clock::duration::zero()) return 0;
  // Rounded up: "locked for 1 more second" until it is not.
  return std::chrono::ceil<std::chrono::seconds>(left).count();
}

LoginResult LoginSession::LoginWithPin(const std::string& pin) {
  // Checked before the store is read, so a locked login neither reads the store nor counts the
  // attempt.
  if (const long long left = LockedSeconds(); left > 0) {
    const std::string text = "The login is locked for " + Seconds(left) + " after " +
                             std::to_string(WRONG_PINS_BEFORE_LOCK) + " wrong PINs";
    tell_("Operator login refused: locked");
    return {LoginOutcome::Locked, text};
  }
  std::optional<OperatorRecord> found;
  const Status read = OperatorByPin(store_, pin, found);
  return Finish(found, read, "PIN", true);
}

LoginResult LoginSession::LoginWithBadge(const std::string& badge) {
  if (const long long left = LockedSeconds(); left > 0) {
    tell_("Operator login refused: locked");
    return {LoginOutcome::Locked, "The login is locked for " + Seconds(left)};
  }
  std::optional<OperatorRecord> found;
  const Status read = OperatorByBadge(store_, badge, found);
  return Finish(found, read, "badge", false);
}

LoginResult LoginSession::Finish(const std::optional<OperatorRecord>& found, const Status& read,
                                 const char* how, bool counts) {
  // A store that cannot be read refuses the login without touching wrongPins_, so read errors
  // never lock anyone out.
  if (!read) {
    tell_(std::string("Operator login refused: the operators could not be read"));
    return {LoginOutcome::Failed, "The operators could not be read: " + read.Reason()};
  }
  if (!found) {
    // Only the PIN path passes counts as true. With wrongPins_ at 4, the fifth unknown PIN makes
    // it 5, so it is reset to 0 and the login is locked for LOCK_TIME; after the lock, five more
    // wrong PINs are needed to lock again.
    if (counts && ++wrongPins_ >= WRONG_PINS_BEFORE_LOCK) {
      wrongPins_ = 0;
      lockedUntil_ = clock_() + LOCK_TIME;
      tell_(std::string("Operator login refused: unknown ") + how + "; login locked for " +
            std::to_string(LOCK_TIME.count()) + " seconds");
      return {LoginOutcome::Locked, "Wrong PIN. After " + std::to_string(WRONG_PINS_BEFORE_LOCK) +
                                        " wrong PINs the login is locked for a minute"};
    }
    tell_(std::string("Operator login refused: unknown ") + how);
    return {LoginOutcome::Refused, std::string("Unknown ") + how};
  }
  // The previous operator is logged out first, so the journal shows that logout before the new
  // login, even when the same operator logs in again.
  if (current_) Logout("logged out (" + found->name + " logged in)");
  wrongPins_ = 0;
  // A good login clears both the count and any lock that is still recorded.
  lockedUntil_.reset();
  current_ = LoggedIn{found->name, found->role};
  lastTouch_ = clock_();
  tell_("Operator " + found->name + " (" + std::string(RoleName(found->role)) + ") logged in by " +
        how);
  return {LoginOutcome::LoggedIn, StatusText()};
}

void LoginSession::Logout(const std::string& why) {
  if (!current_) return;
  tell_("Operator " + current_->name + " (" + std::string(RoleName(current_->role)) + ") " + why);
  current_.reset();
}

void LoginSession::Touched() {
  lastTouch_ = clock_();
}

bool LoginSession::CheckIdle() {
  // The limit is inclusive: with the default 15 minutes, exactly 15 minutes without a touch logs
  // the operator out.
  if (!current_ || clock_() - lastTouch_ < idleLimit_) return false;
  Logout("logged out (idle)");
  return true;
}

}  // namespace windrel::operators
