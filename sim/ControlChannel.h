// Commands an engineer types to a running simulator, one a line:
//   fault KIND [COUNT|MM.PP]   inject a fault (KIND: silence, nak, wrong-echo, bad-check,
//                              garbage, late, cut) for COUNT exchanges (1) or for a parameter
//   fault clear                drop every injected fault
//   vanish MS                  pull the device away and bring a new one after MS milliseconds
//   set MM.PP VALUE            give a parameter a value (read-only does not apply)
//   get MM.PP                  show a parameter's value as a read would return it
//   missing MM.PP              make a parameter nonexistent
//   read-only MM.PP            refuse writes from the line to a parameter
//   quit                       stop the simulator
// and whatever the drive program understands (the winding program: error CODE, counters).
#pragma once

#include <string>
#include <string_view>

#include "DriveSimulator.h"

namespace windrel::sim {

struct ControlResult {
  bool ok = true;
  std::string text;  // "ok", a value, or what is wrong with the command
  bool quit = false;
};

ControlResult RunControlCommand(DriveSimulator& simulator, std::string_view line);

}  // namespace windrel::sim
