// The plant link's state as the window's status line tells it, beside the drive link's.
#pragma once

#include <string>

namespace windrel::plant {

struct PlantLinkState {
  enum class Kind {
    Off,         // no broker set, or the link stopped
    Connecting,  // an attempt under way
    Online,      // the broker took the login
    Refused,     // the broker answered and refused the login; tried again later
    Away,        // the broker could not be reached or the connection was lost; tried again later
  };

  Kind kind = Kind::Off;
  // Why Refused or Away, in words an administrator can act on; Online with a reason: the broker
  // takes the login but refuses some of what is sent (its access list).
  std::string reason;

  static PlantLinkState Off() { return {Kind::Off, {}}; }
  static PlantLinkState Connecting() { return {Kind::Connecting, {}}; }
  static PlantLinkState Online() { return {Kind::Online, {}}; }
  static PlantLinkState OnlineRefusing(std::string why) { return {Kind::Online, std::move(why)}; }
  static PlantLinkState Refused(std::string why) { return {Kind::Refused, std::move(why)}; }
  static PlantLinkState Away(std::string why) { return {Kind::Away, std::move(why)}; }

  bool operator==(const PlantLinkState&) const = default;
  // Refused, Away, or Online with messages refused: the status line shows it as trouble.
  bool Trouble() const { return kind == Kind::Refused || kind == Kind::Away || !reason.empty(); }
};

// "Plant: online", "Plant: away (connection refused by 10.0.0.5:1883 ...)", "Plant: refused
// (not authorised for windrel/S/coil)" (online, a message refused), ...
std::string PlantLinkStatusText(const PlantLinkState& state);

}  // namespace windrel::plant
