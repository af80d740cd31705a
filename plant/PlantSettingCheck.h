// What the plant link's settings must be beyond fitting the store, checked wherever an
// administrator sets them (windrelctl settings set, the Plant Link dialog), so that a value the
// link would refuse at its next start is refused while it is being typed, with its reason.
#pragma once

#include <string>
#include <string_view>

#include "Status.h"

namespace windrel::plant {

// PlantBroker: empty (the link off) or a URL ParseBrokerUrl takes. PlantStationId: empty (the
// host name) or an id CheckStationId takes. PlantUser: UTF-8, as MQTT carries it. PlantCaFile:
// empty or an absolute path, as the station's working folder is nobody's choice. The nameplate's
// texts (PlantManufacturer, PlantSerialNumber, PlantModel, PlantLocation): UTF-8. Any other name
// passes. The reason begins with the setting's name.
Status CheckPlantSetting(std::string_view name, std::string_view text);

// What the administrator should hear when a password would go to the broker of `brokerText`
// without TLS (an mqtt:// URL): anyone on the plant's network can read it there. Empty when
// there is no password, the URL is mqtts://, or it is no URL the link takes.
std::string PlainPasswordWarning(std::string_view brokerText, bool passwordSet);

}  // namespace windrel::plant
