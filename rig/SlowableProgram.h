// The winding program behind a drive whose writes can be made slow: a transfer then lasts long
// enough for a test to act in the middle of it, without any fault on the line.
#pragma once

#include <atomic>
#include <chrono>
#include <thread>

#include "DriveProgram.h"

namespace windrel::rig {

class SlowableProgram final : public sim::ForwardingProgram {
 public:
  using ForwardingProgram::ForwardingProgram;

  void OnWrite(sim::ParameterTable& table, sim::ParameterId id) override {
    ForwardingProgram::OnWrite(table, id);
    ++writes;
    const int delay = writeDelayMs.load();
    if (delay > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delay));
  }

  // Each accepted write holds the drive's answer back this long.
  std::atomic<int> writeDelayMs{0};
  std::atomic<int> writes{0};
};

}  // namespace windrel::rig
