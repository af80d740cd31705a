#include "ParameterId.h"

namespace windrel::sim {

namespace {
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
}  // namespace

std::optional<ParameterId> ParseParameterId(std::string_view text) {
  if (text.size() != 5 || text[2] != '.') return std::nullopt;
  for (std::size_t i : {0u, 1u, 3u, 4u}) {
    if (!IsDigit(text[i])) return std::nullopt;
  }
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
  if (text.size() != 3 || text[1] != '.' || !IsDigit(text[0]) || !IsDigit(text[2])) {
    return std::nullopt;
  }
  return DriveAddress{text[0], text[2]};
}

std::string FormatDriveAddress(DriveAddress address) {
  return std::string{address.group, '.', address.unit};
}

}  // namespace windrel::sim
