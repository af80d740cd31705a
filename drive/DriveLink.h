// The station's one way to the drive: read a parameter, write one, flush. The winding code and
// the window talk to the drive only through this, so tests can put a scripted drive behind it.
// CDriveController is the real one.
#pragma once

#include <string>
#include <string_view>

#include "DriveFault.h"

namespace windrel {

struct LinkHealth;

// What one exchange came to: its fault and, where the operating system gave one, its reason
// ("device /dev/ttyUSB0 went away: Input/output error").
struct LinkResult {
  DriveFault fault = DriveFault::None;
  std::string reason;

  bool Ok() const { return fault == DriveFault::None; }
  // "no reply", or "port not open: cannot open /dev/ttyS0: No such file or directory".
  std::string Describe() const {
    std::string text = DescribeDriveFault(fault);
    if (!reason.empty()) text += ": " + reason;
    return text;
  }
};

// Exchanges must not overlap: callers serialise them (the station's drive thread).
class DriveLink {
 public:
  virtual ~DriveLink() = default;

  // Reads `parameter` ("mm.pp") of the drive at `address` ("g.u") into data, which holds size
  // bytes. On success the value stands at the start of data and the rest is zero; on failure
  // data is left as it was.
  virtual LinkResult Read(std::string_view address, std::string_view parameter, unsigned char* data,
                          unsigned size) = 0;
  // Writes the value text; Ok when the drive acknowledged.
  virtual LinkResult Write(std::string_view address, std::string_view parameter,
                           std::string_view value) = 0;
  // Waits until queued output has gone out on the line.
  virtual void Flush() = 0;

  // How the link stands after the exchange that gave `result`, asked by the thread that made it
  // before its next exchange. A link over a port says whether the port is gone; this one judges
  // by the fault alone (LinkHealth.h).
  virtual LinkHealth HealthAfter(const LinkResult& result) const;
};

}  // namespace windrel
