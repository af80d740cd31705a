/*
 * Checks one plant setting by its name, each branch letting through empty where empty means off or
 * a default, and builds the plain-password warning from the same broker URL parse.
 */
#include "PlantSettingCheck.h"

#include <string>

#include "BrokerUrl.h"
#include "StationId.h"
#include "Utf8Text.h"

namespace windrel::plant {

Status CheckPlantSetting(std::string_view name, std::string_view text) {
  const std::string setting(name);
  if (name == "PlantBroker") {
    if (text.empty()) return Status::Ok();
    BrokerUrl url;
    // The parsed URL is thrown away; only the verdict, with the setting's name added, is returned.
    return ParseBrokerUrl(text, url).Context(setting);
  }
  if (name == "PlantStationId") {
    if (text.empty()) return Status::Ok();
    return CheckStationId(text).Context(setting);
  }
  if (name == "PlantUser") {
    if (!IsUtf8(text)) return Status::Failure(setting + ": the user name is not valid UTF-8");
    return Status::Ok();
  }
  if (name == "PlantManufacturer" || name == "PlantSerialNumber" || name == "PlantModel" ||
      name == "PlantLocation") {
    // The plant's OPC UA clients show it as a string, which must be UTF-8.
    if (!IsUtf8(text)) return Status::Failure(setting + ": the text is not valid UTF-8");
    return Status::Ok();
  }
  if (name == "PlantCaFile") {
    // Only the leading slash is checked, not that the file exists.
    if (!text.empty() && text.front() != '/') {
      return Status::Failure(setting + ": give the CA file's whole path, beginning with '/'");
    }
    return Status::Ok();
  }
  return Status::Ok();
}

std::string PlainPasswordWarning(std::string_view brokerText, bool passwordSet) {
  BrokerUrl url;
  // No password, a URL that does not parse, or a TLS one: no warning.
  if (!passwordSet || !ParseBrokerUrl(brokerText, url) || url.tls) return {};
  return "Warning: the plant password goes to the broker unencrypted over mqtt://, where anyone "
         "on the network can read it; use mqtts:// (TLS).";
}

}  // namespace windrel::plant
