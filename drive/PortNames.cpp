/*
 * Maps COM1 to COM4 to a device path from an environment variable, else to the serial device
 * numbered one lower.
 */
#include "PortNames.h"

#include <cstdlib>

namespace windrel {

std::string DeviceForPort(const std::string& name) {
  if (name.size() != 4 || name.compare(0, 3, "COM") != 0 || name[3] < '1' || name[3] > '4') {
    return name;
  }
  const std::string variable = "WINDREL_" + name;
  const char* configured = std::getenv(variable.c_str());
  if (configured != nullptr && *configured != '\0') return configured;
  // For example, COM3 gives '2', so /dev/ttyS2.
  return std::string("/dev/ttyS") + static_cast<char>(name[3] - 1);
}

}  // namespace windrel
