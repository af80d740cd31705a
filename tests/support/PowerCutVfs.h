// A power cut for SQLite files, in the tests' own process. Installed as the default VFS, a shim
// over the system's one keeps, for every file written through it, what each write since the
// file's last sync replaced. PowerCut() stops the disk: every write, sync, truncation and
// deletion after it is accepted and dropped, as the page cache of a machine losing its power
// would, while reads still see what the connections wrote, so that they wind down without
// taking a sound file for a damaged one. Once every connection is closed, PowerOn() puts back
// what was never synced and starts the disk again: what the files then hold is what a disk keeps
// through a power cut.
#pragma once

#include <string>

namespace windrel::testing {

class PowerCutVfs {
 public:
  // Registers the shim as the default VFS of the process; the destructor puts the system's back.
  PowerCutVfs();
  ~PowerCutVfs();
  PowerCutVfs(const PowerCutVfs&) = delete;
  PowerCutVfs& operator=(const PowerCutVfs&) = delete;

  void PowerCut();
  // Empty, or why the files could not be put as a power cut leaves them (a file still open, a
  // write that failed).
  std::string PowerOn();
  // Syncs seen since the shim was installed, for a test that wants to see the disk was asked.
  int Syncs() const;
};

}  // namespace windrel::testing
