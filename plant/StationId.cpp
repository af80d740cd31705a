/*
 * Checks a station id and picks it from the setting or, when that is empty, from the host name.
 * ResolveStationId runs CheckStationId on whichever source it uses and writes `id` only after the
 * check passes, so on any failure the caller's string keeps its old value.
 */
#include "StationId.h"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "Utf8Text.h"

namespace windrel::plant {

namespace {

// Printable ASCII is quoted as itself; any other byte is shown as two lowercase hex digits, so an
// escape byte 0x1B reads "byte 0x1b".
std::string Shown(unsigned char byte) {
  if (byte >= 0x20 && byte < 0x7F) return "'" + std::string(1, static_cast<char>(byte)) + "'";
  static const char DIGITS[] = "0123456789abcdef";
  return std::string("byte 0x") + DIGITS[byte >> 4] + DIGITS[byte & 15];
}

}  // namespace

Status CheckStationId(std::string_view id) {
  if (id.empty()) return Status::Failure("the station id is empty");
  // The limit counts bytes, not characters, so a multibyte UTF-8 id reaches it sooner.
  if (id.size() > STATION_ID_MAX_SIZE) {
    return Status::Failure("the station id has " + std::to_string(id.size()) + " bytes, at most " +
                           std::to_string(STATION_ID_MAX_SIZE) + " fit");
  }
  for (std::size_t i = 0; i < id.size(); ++i) {
    const auto byte = static_cast<unsigned char>(id[i]);
    const bool control = byte < 0x20 || byte == 0x7F;
    if (control || byte == '/' || byte == '+' || byte == '#') {
      const char* why = control       ? "a control character"
                        : byte == '/' ? "'/' would split the topic level"
                                      : "a wildcard of MQTT subscriptions";
      // The position is reported from 1, so a '/' at index 0 is "position 1".
      return Status::Failure("the station id must not contain " + Shown(byte) + " (" + why +
                             ") at position " + std::to_string(i + 1));
    }
  }
  // UTF-8 is checked only after the byte rules, so a forbidden ASCII byte is reported with its
  // position even in text that is also not UTF-8.
  if (!IsUtf8(id)) return Status::Failure("the station id is not valid UTF-8");
  return Status::Ok();
}

Status ResolveStationId(std::string_view setting, std::string& id) {
  if (!setting.empty()) {
    if (Status checked = CheckStationId(setting); !checked) return checked;
    id = std::string(setting);
    return Status::Ok();
  }
  // The buffer starts zeroed and gethostname gets one byte less than its size, so the last byte
  // stays '\0' and the name is terminated even when it was cut.
  std::array<char, 256> host{};
  if (::gethostname(host.data(), host.size() - 1) != 0) {
    return Status::Failure(std::string("the host name, the station id when PlantStationId is "
                                       "empty, cannot be read: ") +
                           std::strerror(errno));
  }
  const std::string name(host.data());
  if (Status checked = CheckStationId(name); !checked) {
    // The context tells the operator that the host name, not the setting, failed the check.
    return checked.Context("the host name, the station id when PlantStationId is empty");
  }
  id = name;
  return Status::Ok();
}

}  // namespace windrel::plant
