#include "ParameterId.h"

#include "DriveProtocol.h"

namespace windrel::sim {

std::optional<ParameterId> ParseParameterId(std::string_view text) {
  if (!IsParameterText(text)) return std::nullopt;
  return ParameterId{(text[0] - '0') * 10 + (text[1] - '0'),
                     (text[3] - '0') * 10 + (text[4] - '0')};
}

std::string FormatParameterId(ParameterId id) {
  std::string text = "00.00";
  text[0] = static_cast<char>('0' + id.menu / 10);
  text[1] = static_cast<char>('0' + id.menu % 10);
  text[3] = static_cast<char>('0' + id.parameter / 10);
  text[4] = static_cast<char>('0' + id.parameter % 10);
  return text;
}

std::optional<DriveAddress> ParseDriveAddress(std::string_view text) {
  if (!IsAddressText(text)) return std::nullopt;
  return DriveAddress{text[0], text[2]};
}

std::string FormatDriveAddress(DriveAddress address) {
  return std::string{address.group, '.', address.unit};
}

}  // namespace windrel::sim
