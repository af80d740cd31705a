// A station rig in a temporary folder of its own, removed with the station.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "LineTiming.h"
#include "SimulatedStation.h"

namespace windrel::bench {

class ScratchStation {
 public:
  explicit ScratchStation(rig::StationOptions options) : folder_(MakeFolder()) {
    if (folder_.empty()) {
      error =
          "cannot make a temporary folder in " + std::filesystem::temp_directory_path().string();
      return;
    }
    station = std::make_unique<rig::SimulatedStation>(folder_, options);
    if (!station->Started()) error = station->Started().Reason();
  }
  ~ScratchStation() {
    station.reset();
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
  }
  ScratchStation(const ScratchStation&) = delete;
  ScratchStation& operator=(const ScratchStation&) = delete;

  rig::SimulatedStation* operator->() { return station.get(); }

  // Characters on the line from trace entry `from` on.
  std::size_t WireCharacters(std::size_t from) {
    const std::vector<sim::TraceEntry> trace = station->Trace();
    std::size_t characters = 0;
    for (std::size_t i = from; i < trace.size(); ++i) {
      characters += trace[i].request.size() + trace[i].reply.size();
    }
    return characters;
  }

  std::string error;  // why the station did not start; empty when it did
  std::unique_ptr<rig::SimulatedStation> station;

 private:
  static std::string MakeFolder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "windrel-bench-XXXXXX").string();
    const char* made = mkdtemp(pattern.data());
    return made ? std::string(made) : std::string();
  }

  std::string folder_;
};

}  // namespace windrel::bench
