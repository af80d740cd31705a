// Where the station's COM port names lead on this machine.
#pragma once

#include <string>

namespace windrel {

// "COM1".."COM4" become the device named by WINDREL_COM1..WINDREL_COM4, or /dev/ttyS0../dev/ttyS3
// when that variable is unset or empty. Any other name is already a device path and comes back
// unchanged, so that tools and tests can pass a device directly.
std::string DeviceForPort(const std::string& name);

}  // namespace windrel
