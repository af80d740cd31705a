/*
 * Gathers this process's own figures from /proc and getrusage: its threads' count and names, its
 * resident memory and its CPU time. ReadProcessFigures lists the threads once, so the count and
 * the tally agree, and Describe turns the figures into one line of text.
 */
#include "ProcessFigures.h"

#include <sys/resource.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace windrel::bench {

namespace {

// Each thread's name, as ps -L shows it.
std::vector<std::string> ThreadNames() {
  std::vector<std::string> names;
  std::error_code error;
  // With the error_code form, an unreadable task folder ends the loop at once: zero threads and an
  // empty tally, no exception.
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task", error)) {
    std::ifstream comm(entry.path() / "comm");
    std::string name;
    std::getline(comm, name);
    names.push_back(name);
  }
  return names;
}

std::string Tally(std::vector<std::string> names) {
  std::map<std::string, int> counts;
  // The map sorts by name, so names {"b", "a", "b"} give "a x1, b x2".
  for (const std::string& name : names) ++counts[name];
  std::string text;
  for (const auto& [name, count] : counts) {
    if (!text.empty()) text += ", ";
    text += name + " x" + std::to_string(count);
  }
  return text;
}

long ResidentKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    // A line such as "VmRSS:   5120 kB" yields 5120: stol skips the spaces and stops at " kB".
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

double CpuSeconds() {
  rusage usage{};
  if (::getrusage(RUSAGE_SELF, &usage) != 0) return -1;
  const auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
  };
  // User plus system time of every thread in the process.
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

}  // namespace

ProcessFigures ReadProcessFigures() {
  const std::vector<std::string> names = ThreadNames();
  return ProcessFigures{static_cast<int>(names.size()), ResidentKiB(), CpuSeconds(), Tally(names)};
}

std::string Describe(const ProcessFigures& figures) {
  char text[128];
  std::snprintf(text, sizeof text, "threads %d, resident %ld KiB, CPU %.3f s", figures.threads,
                figures.residentKiB, figures.cpuSeconds);
  return std::string(text) + " (" + figures.threadNames + ")";
}

}  // namespace windrel::bench
