// The record of every exchange on the line: in memory for tests, and as JSON lines in a file
// that tests and engineers can read while the simulator runs.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace windrel::sim {

struct TraceEntry {
  double seconds = 0;  // since the simulator started, when the request was complete
  std::string request;
  std::string reply;  // empty when the drive kept quiet
};

// Escapes text for a JSON string: quote and backslash (ShowLineBytes leaves no other byte
// that JSON needs escaped).
std::string JsonEscape(std::string_view text);
// One line without its newline: {"t": 1.234567, "request": "...", "reply": "..."}
std::string TraceLine(const TraceEntry& entry);

// Appends trace lines to a file, flushed line by line.
class TraceFile {
 public:
  TraceFile() = default;
  TraceFile(const TraceFile&) = delete;
  TraceFile& operator=(const TraceFile&) = delete;
  ~TraceFile() { Close(); }

  bool Open(const std::string& path, std::string* error);
  void Close();
  void Append(const TraceEntry& entry);
  // One line of JSON that is not an exchange (the drive program's events).
  void AppendLine(std::string_view line);

 private:
  std::FILE* file_ = nullptr;
};

}  // namespace windrel::sim
