#include "LinkHealth.h"

#include <ctime>
#include <utility>

namespace windrel {

namespace {

std::string ClockText(std::chrono::system_clock::time_point when) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
  std::tm local{};
  localtime_r(&seconds, &local);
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
  return LinkState::Garbled;
}

std::string LinkStatusText(const LinkHealth& health) {
  const std::string prefix = "Drive link: ";
  switch (health.state) {
    case LinkState::Unknown:
      return prefix + "no exchange yet";
    case LinkState::Connected:
      return prefix + "connected, last good exchange at " +
             (health.lastGood ? ClockText(*health.lastGood) : std::string("?"));
    case LinkState::NoReply:
      return prefix + "no reply from the drive" + LastGoodText(health);
    case LinkState::Refused:
      return prefix + "refused: " + health.reason + LastGoodText(health);
    case LinkState::Garbled:
      return prefix + "exchange failed: " + health.reason + LastGoodText(health);
    case LinkState::PortGone:
      return prefix + "port gone, reopening: " + health.reason + LastGoodText(health);
    case LinkState::PortClosed:
      return prefix + "port not open: " + health.reason;
  }
  return prefix + health.reason;
}

void LinkHealthRecord::Note(const LinkResult& result, bool portOpen, bool reopenPending,
                            std::string portReason, std::chrono::system_clock::time_point when) {
  const LinkState state = StateAfter(result, portOpen, reopenPending);
  std::lock_guard lock(mutex_);
  health_.state = state;
  if (state == LinkState::Connected) {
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
  return health_;
}

}  // namespace windrel
