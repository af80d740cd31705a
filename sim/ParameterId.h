// Addresses on the drive's serial line: a parameter "mm.pp" and a drive address "g.u".
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "ParameterAddress.h"

namespace windrel::sim {

// The simulator's name for the parameter address the station uses.
using ParameterId = ParameterAddress;

// "01.23" -> {1, 23}. Exactly two digits, a point, two digits; anything else is rejected.
inline std::optional<ParameterId> ParseParameterId(std::string_view text) {
  return ParameterAddress::Parse(text);
}
// {1, 23} -> "01.23"
inline std::string FormatParameterId(const ParameterId& id) {
  return id.Text();
}

// The serial address of a drive: group and unit digit, as the line carries them.
struct DriveAddress {
  char group = '1';
  char unit = '1';

  friend bool operator==(const DriveAddress&, const DriveAddress&) = default;
};

// "1.1" -> {'1', '1'}. One digit, a point, one digit.
std::optional<DriveAddress> ParseDriveAddress(std::string_view text);
std::string FormatDriveAddress(DriveAddress address);

}  // namespace windrel::sim
