// The options of windrel-drive-sim, kept apart from main so that tests can check them.
#pragma once

#include <CLI/CLI.hpp>
#include <string>
#include <vector>

#include "DriveSimulator.h"
#include "WindingSetup.h"

namespace windrel::sim {

struct SimulatorSetup {
  SimulatorOptions options;
  std::string address = "1.1";
  bool noPacing = false;
  unsigned replyDelayMs = 0;
  unsigned lateDelayMs = 400;
  bool control = false;               // read commands from stdin even when it is a terminal
  std::vector<std::string> missing;   // MM.PP
  std::vector<std::string> readOnly;  // MM.PP
  std::vector<std::string> decimals;  // MM.PP=N
  std::vector<std::string> unipolar;  // MM.PP
  std::vector<std::string> values;    // MM.PP=VALUE
  std::vector<std::string> faults;    // KIND[:COUNT|:MM.PP]
  // The winding program runs behind the parameters when associations are given.
  WindingSource winding;
  double timeScale = 1.0;
  unsigned rowMs = 0;
  unsigned pulseTimeoutMs = 2000;
};

void AddSimulatorOptions(CLI::App& app, SimulatorSetup& setup);

// Turns the parsed options into the simulator's options. False with a reason for an option
// that makes no sense.
bool FinishOptions(SimulatorSetup& setup, std::string* error);

// Applies the parameter and fault options to a simulator, in a fixed order: missing, decimals,
// unipolar, read-only, values, faults. False with a reason on the first bad one.
bool ApplyTableSetup(const SimulatorSetup& setup, DriveSimulator& simulator, std::string* error);

}  // namespace windrel::sim
