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
  std::string reason;  // why Refused or Away, in words an administrator can act on

  static PlantLinkState Off() { return {Kind::Off, {}}; }
  static PlantLinkState Connecting() { return {Kind::Connecting, {}}; }
  static PlantLinkState Online() { return {Kind::Online, {}}; }
  static PlantLinkState Refused(std::string why) { return {Kind::Refused, std::move(why)}; }
  static PlantLinkState Away(std::string why) { return {Kind::Away, std::move(why)}; }

  bool operator==(const PlantLinkState&) const = default;
};

// "Plant: online", "Plant: away (connection refused by 10.0.0.5:1883 ...)", ...
std::string PlantLinkStatusText(const PlantLinkState& state);

}  // namespace windrel::plant
