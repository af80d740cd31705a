#include "ProcessFigures.h"

#include <sys/resource.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace windrel::bench {

namespace {

int CountThreads() {
  int count = 0;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task", error)) {
    (void)entry;
    ++count;
  }
  return count;
}

long ResidentKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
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
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

}  // namespace

ProcessFigures ReadProcessFigures() {
  return ProcessFigures{CountThreads(), ResidentKiB(), CpuSeconds()};
}

std::string Describe(const ProcessFigures& figures) {
  char text[128];
  std::snprintf(text, sizeof text, "threads %d, resident %ld KiB, CPU %.3f s", figures.threads,
                figures.residentKiB, figures.cpuSeconds);
  return text;
}

}  // namespace windrel::bench
