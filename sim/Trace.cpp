/*
 * Formats exchanges as JSON lines and appends them to a trace file. TraceLine renders each byte
 * string through ShowLineBytes and escapes it for JSON. TraceFile opens its file in append mode,
 * so a rerun adds to earlier traces, and it writes nothing while closed.
 */
#include "Trace.h"

#include <cerrno>
#include <cstring>

#include "LineBytes.h"

namespace windrel::sim {

std::string JsonEscape(std::string_view text) {
  std::string escaped;
  for (char c : text) {
    if (c == '"' || c == '\\') escaped += '\\';
    escaped += c;
  }
  return escaped;
}

std::string TraceLine(const TraceEntry& entry) {
  char seconds[32];
  // Six decimals give microsecond resolution; printf rounds, so 1.2345678 s becomes "1.234568".
  std::snprintf(seconds, sizeof seconds, "%.6f", entry.seconds);
  return std::string("{\"t\": ") + seconds + ", \"request\": \"" +
         JsonEscape(ShowLineBytes(entry.request)) + "\", \"reply\": \"" +
         JsonEscape(ShowLineBytes(entry.reply)) + "\"}";
}

bool TraceFile::Open(const std::string& path, std::string* error) {
  // Reopening first closes the previous file, so only one file is written at a time.
  Close();
  file_ = std::fopen(path.c_str(), "a");
  if (file_ == nullptr) {
    *error = "cannot open trace file " + path + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

void TraceFile::Close() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
}

void TraceFile::Append(const TraceEntry& entry) {
  AppendLine(TraceLine(entry));
}

void TraceFile::AppendLine(std::string_view line) {
  if (file_ == nullptr) return;
  // One write per whole line, so that another writer appending to the same file (the drive
  // program's events) never splits it.
  std::string whole(line);
  whole += '\n';
  std::fwrite(whole.data(), 1, whole.size(), file_);
  // Flushing each line lets a reader follow the file while the simulator runs.
  std::fflush(file_);
}

}  // namespace windrel::sim
