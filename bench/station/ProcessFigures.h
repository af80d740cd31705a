// What the kernel says this process uses: its threads, its resident memory and its CPU time.
// Read from /proc and getrusage, so that the figures are the same as a maintainer reads with
// ps or top on a station that has run for hours.
#pragma once

#include <string>

namespace windrel::bench {

struct ProcessFigures {
  int threads = 0;        // entries of /proc/self/task
  long residentKiB = 0;   // VmRSS of /proc/self/status
  double cpuSeconds = 0;  // user and system time of every thread so far
  // The threads by name, "bench_station_h x3, Thread (pooled) x2", for telling which came or went.
  std::string threadNames;
};

ProcessFigures ReadProcessFigures();

// "threads 6, resident 61234 KiB, CPU 1.234 s"
std::string Describe(const ProcessFigures& figures);

}  // namespace windrel::bench
