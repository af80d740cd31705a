// How long a station benchmark runs: `--minutes N` (fractions allowed) on the command line, or
// WINDREL_BENCH_MINUTES, or the benchmark's own default.
#pragma once

#include <chrono>

namespace windrel::bench {

// Removes the option from argv. Throws std::invalid_argument for a value that is not a
// positive number.
std::chrono::milliseconds RunLength(int& argc, char** argv, double defaultMinutes);

}  // namespace windrel::bench
