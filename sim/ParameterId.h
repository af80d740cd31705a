// Addresses on the drive's serial line: a parameter "mm.pp" and a drive address "g.u".
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace windrel::sim {

struct ParameterId {
  int menu = 0;       // 0..99
  int parameter = 0;  // 0..99

  friend bool operator==(const ParameterId&, const ParameterId&) = default;
};

// "01.23" -> {1, 23}. Exactly two digits, a point, two digits; anything else is rejected.
std::optional<ParameterId> ParseParameterId(std::string_view text);
// {1, 23} -> "01.23"
std::string FormatParameterId(ParameterId id);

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
