/*
 * Sorts exchange outcomes into LinkState and turns them into the window's status line. StateAfter
 * is the single classifier. DriveLink::HealthAfter gives it the fault alone, while
 * LinkHealthRecord::Note also passes the port's state. Note then stores the state, reason and
 * last-good time under a mutex, and Snapshot copies them out for any thread. LinkStateWords and
 * LinkStatusText only format a LinkHealth they are given.
 */
#include "LinkHealth.h"

#include <ctime>
#include <utility>

namespace windrel {

namespace {

std::string ClockText(std::chrono::system_clock::time_point when) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
  std::tm local{};
  // localtime_r fills local rather than a shared static buffer.
  localtime_r(&seconds, &local);
  // "HH:MM:SS" takes eight characters plus the NUL, so it fits.
  char text[16];
  std::strftime(text, sizeof text, "%H:%M:%S", &local);
  return text;
}

std::string LastGoodText(const LinkHealth& health) {
  if (!health.lastGood) return " (no good exchange yet)";
  return " (last good exchange at " + ClockText(*health.lastGood) + ")";
}

}  // namespace

LinkState StateAfter(const LinkResult& result, bool portOpen, bool reopenPending) {
  // The port's state wins over the fault: a NoReply while the port is closed with a reopen pending
  // reads as PortGone.
  if (!portOpen) return reopenPending ? LinkState::PortGone : LinkState::PortClosed;
  switch (result.fault) {
    case DriveFault::None:
      return LinkState::Connected;
    case DriveFault::NoReply:
      return LinkState::NoReply;
    case DriveFault::NegativeAcknowledge:
    case DriveFault::NoSuchParameter:
      return LinkState::Refused;
    case DriveFault::PortNotOpen:
      return LinkState::PortClosed;
    case DriveFault::WriteFailed:
    case DriveFault::WrongEcho:
    case DriveFault::BadBlockCheck:
    case DriveFault::DataTooLong:
    case DriveFault::BadReply:
      return LinkState::Garbled;
  }
  // Reached only by a fault value outside the enumerators.
  return LinkState::Garbled;
}

std::string LinkStateWords(const LinkHealth& health) {
  switch (health.state) {
    case LinkState::Unknown:
      return "no exchange yet";
    case LinkState::Connected:
      return "connected";
    case LinkState::NoReply:
      return "no reply from the drive";
    case LinkState::Refused:
      return "refused: " + health.reason;
    case LinkState::Garbled:
      return "exchange failed: " + health.reason;
    case LinkState::PortGone:
      return "port gone, reopening: " + health.reason;
    case LinkState::PortClosed:
      return "port not open: " + health.reason;
  }
  return health.reason;
}

bool IsLinkFault(LinkState state) {
  return state != LinkState::Unknown && state != LinkState::Connected;
}

std::string LinkStatusText(const LinkHealth& health) {
  const std::string line = "Drive link: " + LinkStateWords(health);
  switch (health.state) {
    case LinkState::Unknown:
    case LinkState::PortClosed:
      return line;
    case LinkState::Connected:
      return line + ", last good exchange at " +
             (health.lastGood ? ClockText(*health.lastGood) : std::string("?"));
    case LinkState::NoReply:
    case LinkState::Refused:
    case LinkState::Garbled:
    case LinkState::PortGone:
      return line + LastGoodText(health);
  }
  return line;
}

LinkHealth DriveLink::HealthAfter(const LinkResult& result) const {
  LinkHealth health;
  // Without port information, only PortNotOpen counts as closed, and a reopen is never assumed, so
  // PortGone cannot come from here.
  health.state = StateAfter(result, result.fault != DriveFault::PortNotOpen, false);
  // As the station's link notes it: a port's fault in the port's words.
  const bool portFault = health.state == LinkState::PortClosed && !result.reason.empty();
  if (!result.Ok()) health.reason = portFault ? result.reason : result.Describe();
  return health;
}

void LinkHealthRecord::Note(const LinkResult& result, bool portOpen, bool reopenPending,
                            std::string portReason, std::chrono::system_clock::time_point when) {
  // The state is worked out before locking, so the lock covers only the stores.
  const LinkState state = StateAfter(result, portOpen, reopenPending);
  std::lock_guard lock(mutex_);
  health_.state = state;
  if (state == LinkState::Connected) {
    // Only a good exchange moves lastGood; failures keep the earlier time, so the status line
    // still shows when the drive last answered.
    health_.lastGood = when;
    health_.reason.clear();
  } else if (state == LinkState::PortGone || state == LinkState::PortClosed) {
    // The port's words say why ("device ... went away", "cannot open ..."); the protocol's
    // would only say that nothing came back.
    health_.reason = portReason.empty() ? result.Describe() : std::move(portReason);
  } else {
    health_.reason = result.Describe();
  }
}

LinkHealth LinkHealthRecord::Snapshot() const {
  std::lock_guard lock(mutex_);
  // The snapshot is returned by value, so the caller's copy does not change when later exchanges
  // are noted.
  return health_;
}

}  // namespace windrel
