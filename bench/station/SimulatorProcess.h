// The drive simulator as a process of its own (windrel-drive-sim), as a commissioning engineer
// runs it beside the station. The station's process then holds only the station, so its
// threads, memory and CPU time are the station's alone; the simulator keeps every exchange
// it traces, which in-process would look like the station growing. Commands ("error 7",
// "fault silence 100") go to its control channel on standard input.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

namespace windrel::bench {

class SimulatorProcess {
 public:
  // `arguments` after the program's name; `--link` is added. `log` takes its standard output
  // and error.
  SimulatorProcess(const std::string& program, std::vector<std::string> arguments,
                   const std::string& linkPath, const std::string& log);
  ~SimulatorProcess();
  SimulatorProcess(const SimulatorProcess&) = delete;
  SimulatorProcess& operator=(const SimulatorProcess&) = delete;

  // One control command, without its newline. False when the simulator is gone.
  bool Command(std::string_view line);
  // Ends the simulator and waits for it. A second call does nothing.
  void Stop();

  const std::string& LinkPath() const { return linkPath_; }

 private:
  std::string linkPath_;
  pid_t pid_ = -1;
  int control_ = -1;  // the write end of its standard input
};

}  // namespace windrel::bench
