// The simulator's end of the serial line: a pseudo-terminal whose slave side the station
// opens as its serial device.
#pragma once

#include <string>

namespace windrel::sim {

class PseudoTerminal {
 public:
  PseudoTerminal() = default;
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;
  ~PseudoTerminal() { Close(); }

  // A new pseudo-terminal in raw mode, the master non-blocking.
  bool Open(std::string* error);
  // Closing the master hangs the line up for the station, like a serial adapter pulled out.
  void Close();
  bool IsOpen() const { return master_ >= 0; }
  int Master() const { return master_; }
  // Readable when a station closed the device (inotify).
  int Closings() const { return closings_; }
  // After a station closed the device: drops its claim to exclusive use. A real device loses
  // that claim with its last close, but here the simulator's own descriptor keeps the device
  // open, and a station that died without letting go would lock every later one out.
  void ReleaseStationClaim();
  const std::string& SlavePath() const { return slavePath_; }

 private:
  int master_ = -1;
  // Held open so that the master never sees a hang-up while no station has the device
  // open: an idle line then stays quiet instead of waking the loop without end.
  int slave_ = -1;
  int closings_ = -1;
  std::string slavePath_;
};

// Points the symbolic link `link` at `target`, replacing an existing link in one step so that
// a station opening the link never finds it missing. Refuses to replace anything that is not
// a symbolic link.
bool PointLinkAt(const std::string& link, const std::string& target, std::string* error);
// Removes `link` if it is a symbolic link to `target`; a link someone else re-pointed stays.
void RemoveLinkTo(const std::string& link, const std::string& target);

}  // namespace windrel::sim
