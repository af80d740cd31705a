// How the drive link stands, as the operator needs to see it: the last exchange's outcome in
// words, the system's reason for a failure, and when the drive last answered. The station's
// link records every exchange here; the window shows the line it makes.
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "DriveLink.h"

namespace windrel {

enum class LinkState {
  Unknown,     // no exchange yet
  Connected,   // the last exchange was answered
  NoReply,     // the drive said nothing
  Refused,     // the drive answered "no" (negative acknowledge, no such parameter)
  Garbled,     // an answer that did not make sense (echo, block check, framing)
  PortGone,    // the device went away; the port is being reopened
  PortClosed,  // no port to talk through, and none to reopen
};

struct LinkHealth {
  LinkState state = LinkState::Unknown;
  // The last failure in the system's words ("no reply", "device /dev/ttyUSB0 went away: ...").
  std::string reason;
  std::optional<std::chrono::system_clock::time_point> lastGood;
};

// The state an exchange leaves: the port's own state first, since an exchange that failed
// because the device went away is reported by the protocol as a missing reply.
LinkState StateAfter(const LinkResult& result, bool portOpen, bool reopenPending);

// What went wrong in the status line's words, without its prefix and times, so that the same
// fault always reads the same: "no reply from the drive", "refused: negative acknowledge",
// "port gone, reopening: device /dev/ttyUSB0 went away: Input/output error". "connected" and
// "no exchange yet" for the states without a fault.
std::string LinkStateWords(const LinkHealth& health);
// Whether the state is one of the faults (not Unknown, not Connected).
bool IsLinkFault(LinkState state);

// One line for the window: "Drive link: connected, last good exchange at 14:03:07",
// "Drive link: port gone, reopening: device /dev/ttyUSB0 went away: Input/output error".
// Times are local, on a 24-hour clock.
std::string LinkStatusText(const LinkHealth& health);

// What the link's exchanges came to, written by the thread that made the exchange and read by
// the window at any time.
class LinkHealthRecord {
 public:
  void Note(const LinkResult& result, bool portOpen, bool reopenPending, std::string portReason,
            std::chrono::system_clock::time_point when = std::chrono::system_clock::now());
  LinkHealth Snapshot() const;

 private:
  mutable std::mutex mutex_;
  LinkHealth health_;
};

}  // namespace windrel
