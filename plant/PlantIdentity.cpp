/*
 * Builds the station's nameplate message. ProductInstanceUri names the machine by manufacturer and
 * serial number, or by station id when either is empty, with every part percent-encoded.
 * IdentityJson puts the identity fields and that URI into one compact JSON object.
 */
#include "PlantIdentity.h"

#include <nlohmann/json.hpp>

namespace windrel::plant {

namespace {

// RFC 3986 percent-encoding of everything but the unreserved characters, so that a serial
// number with a space, a colon or a slash still makes one URI segment.
std::string Encoded(std::string_view text) {
  static constexpr char HEX[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : text) {
    // Unsigned, so that a byte of 0x80 or above gives a nibble from 0 to 15 and a valid index into
    // HEX.
    const auto byte = static_cast<unsigned char>(c);
    const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                            (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' ||
                            byte == '_' || byte == '~';
    if (unreserved) {
      out += c;
    } else {
      out += '%';
      // The high nibble, then the low one: ':' (0x3A) becomes "%3A", so "A:1" encodes as "A%3A1".
      out += HEX[byte >> 4];
      out += HEX[byte & 0x0F];
    }
  }
  return out;
}

}  // namespace

std::string StationSoftwareRevision() {
  return WINDREL_VERSION;
}

std::string ProductInstanceUri(const PlantIdentity& identity, std::string_view station) {
  // Both must be non-empty. A manufacturer with an empty serial number falls through to the
  // station form.
  if (!identity.manufacturer.empty() && !identity.serialNumber.empty()) {
    return "urn:windrel:machine:" + Encoded(identity.manufacturer) + ":" +
           Encoded(identity.serialNumber);
  }
  return "urn:windrel:station:" + Encoded(station);
}

std::string IdentityJson(const PlantIdentity& identity, std::string_view station) {
  using nlohmann::json;
  // A year of 0 or below is written as null, not as a number.
  const json message = {
      {"station", station},
      {"manufacturer", identity.manufacturer},
      {"serialNumber", identity.serialNumber},
      {"model", identity.model},
      {"yearOfConstruction", identity.year > 0 ? json(identity.year) : json(nullptr)},
      {"location", identity.location},
      {"softwareRevision", identity.softwareRevision},
      {"productInstanceUri", ProductInstanceUri(identity, station)},
  };
  // Compact output, with non-ASCII kept as UTF-8. Invalid UTF-8 in a field becomes U+FFFD instead
  // of throwing.
  return message.dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace windrel::plant
