/*
 * Converts drive addresses between their "g.u" line text and DriveAddress.
 */
#include "ParameterId.h"

#include "DriveProtocol.h"

namespace windrel::sim {

std::optional<DriveAddress> ParseDriveAddress(std::string_view text) {
  if (!IsAddressText(text)) return std::nullopt;
  // Index 1 holds the point and is skipped.
  return DriveAddress{text[0], text[2]};
}

std::string FormatDriveAddress(DriveAddress address) {
  return std::string{address.group, '.', address.unit};
}

}  // namespace windrel::sim
