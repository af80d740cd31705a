// Runs windrelctl as a separate process against a given registry file.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace windrel::testing {

// What one run of the tool gave back: its exit status and everything it wrote to standard output
// and standard error.
struct ToolRun {
  int status = -1;  // exit status, or -1 when the tool did not exit normally
  std::string out;
  std::string err;
};

// Reads a whole file as binary. A file that cannot be opened reads as "".
inline std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// `scratch` is a folder for the captured input and output.
inline ToolRun RunTool(const std::vector<std::string>& args, const std::string& registry,
                       const std::string& scratch, const std::string& input = "") {
  const std::string tool = std::string(WINDREL_BINARY_DIR) + "/tools/windrelctl";
  const std::string in_path = scratch + "/stdin", out_path = scratch + "/stdout",
                    err_path = scratch + "/stderr";
  // Standard input comes from a file rather than a pipe, so the parent need not feed the child
  // while it runs.
  std::ofstream(in_path, std::ios::binary | std::ios::trunc) << input;
  const pid_t child = ::fork();
  if (child == 0) {
    const int in = ::open(in_path.c_str(), O_RDONLY);
    const int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // 126 marks a capture file that could not be opened and 127 a failed execv. The parent sees
    // both as ordinary exit statuses.
    if (in < 0 || out < 0 || err < 0) ::_exit(126);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    ::setenv("WINDREL_REGISTRY", registry.c_str(), 1);
    // execv wants non-const char*. The strings outlive the call, because the child either becomes
    // the tool or exits.
    std::vector<char*> argv{const_cast<char*>(tool.c_str())};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    ::execv(tool.c_str(), argv.data());
    ::_exit(127);
  }
  ToolRun run;
  int status = 0;
  // A failed fork, a failed wait or a death by signal leaves status at -1. The output files are
  // read in every case.
  if (child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status)) {
    run.status = WEXITSTATUS(status);
  }
  run.out = Slurp(out_path);
  run.err = Slurp(err_path);
  return run;
}

}  // namespace windrel::testing
