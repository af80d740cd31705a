/*
 * Turns a run length in minutes into milliseconds: the caller's default, then
 * WINDREL_BENCH_MINUTES, then each --minutes option in turn, so the last one wins; options are
 * removed from argv.
 */
#include "RunLength.h"

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>

namespace windrel::bench {

namespace {

// Accepts only text std::stod consumes whole with a result above zero: "1.5" passes, "2x" stops
// after one character, and "0" or "nan" fail the comparison.
double Minutes(const std::string& text) {
  std::size_t used = 0;
  double minutes = 0;
  try {
    minutes = std::stod(text, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  if (used != text.size() || !(minutes > 0)) {
    throw std::invalid_argument("--minutes wants a positive number, not \"" + text + "\"");
  }
  return minutes;
}

}  // namespace

std::chrono::milliseconds RunLength(int& argc, char** argv, double defaultMinutes) {
  double minutes = defaultMinutes;
  if (const char* fromEnvironment = std::getenv("WINDREL_BENCH_MINUTES")) {
    minutes = Minutes(fromEnvironment);
  }
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    // A bare --minutes given last has no value and is kept in argv like any other argument.
    if (argument == "--minutes" && i + 1 < argc) {
      minutes = Minutes(argv[++i]);
    } else if (argument.rfind("--minutes=", 0) == 0) {
      minutes = Minutes(std::string(argument.substr(10)));
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  argv[argc] = nullptr;
  // 1.5 minutes gives 90000 ms.
  return std::chrono::milliseconds(static_cast<long long>(minutes * 60'000.0));
}

}  // namespace windrel::bench
