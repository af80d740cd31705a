// What the station says of itself to the plant: its nameplate, published retained on
// windrel/S/identity whenever the link comes online, so that the plant's gateway can name the
// machine (manufacturer, serial number, model, year, location) without anyone typing it twice.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace windrel::plant {

struct PlantIdentity {
  std::string manufacturer;  // PlantManufacturer
  std::string serialNumber;  // PlantSerialNumber
  std::string model;         // PlantModel
  std::int32_t year = 0;     // PlantYear; 0: not given
  std::string location;      // PlantLocation
  std::string softwareRevision;
};

// The version of the station's build, as its package has it.
std::string StationSoftwareRevision();

// The URI that names this one machine for good: the manufacturer's and the serial number's
// words when both are given (the same machine keeps it whatever its station id becomes),
// otherwise the station id's, which is unique on one broker.
std::string ProductInstanceUri(const PlantIdentity& identity, std::string_view station);

// {"station","manufacturer","serialNumber","model","yearOfConstruction" (a number or null),
//  "location","softwareRevision","productInstanceUri"}
std::string IdentityJson(const PlantIdentity& identity, std::string_view station);

}  // namespace windrel::plant
