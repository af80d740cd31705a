// The motion program that runs on the drive behind the parameters. The simulator tells it of
// every write the drive accepted and lets it tick, so that a winding program can consume its
// commands, move its rows and raise its flags. The table is locked while it is called.
#pragma once

#include <chrono>

#include "ParameterTable.h"

namespace windrel::sim {

class DriveProgram {
 public:
  virtual ~DriveProgram() = default;

  // After the drive accepted a write from the line; the table already holds the new value.
  virtual void OnWrite(ParameterTable& table, ParameterId id) = 0;
  // Time between two ticks; zero for a program that never ticks.
  virtual std::chrono::milliseconds TickPeriod() const = 0;
  virtual void Tick(ParameterTable& table, std::chrono::steady_clock::time_point now) = 0;
};

// A drive without an application program: parameters only hold what is written to them.
class NullDriveProgram final : public DriveProgram {
 public:
  void OnWrite(ParameterTable&, ParameterId) override {}
  std::chrono::milliseconds TickPeriod() const override { return std::chrono::milliseconds{0}; }
  void Tick(ParameterTable&, std::chrono::steady_clock::time_point) override {}
};

}  // namespace windrel::sim
