// A station that forwards its journal, in a process of its own, for the test that kills it:
// winds COILS coils one after the other, printing after each "mark N" with the coil mark the
// journal holds by then, prints "written" once they are all in the journal, and forwards until
// it is killed.
//   plant_forward_child URL JOURNAL COILS WINDOW
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "ForwardingStation.h"
#include "JournalReader.h"

int main(int argc, char** argv) {
  using namespace windrel::plant::testing;
  if (argc != 5) {
    std::fprintf(stderr, "usage: plant_forward_child URL JOURNAL COILS WINDOW\n");
    return 2;
  }
  try {
    ForwardingStation station(
        {argv[1], argv[2], "S1", static_cast<std::size_t>(std::atoi(argv[4])), 0});
    const int coils = std::atoi(argv[3]);
    for (int i = 1; i <= coils; ++i) {
      station.WindCoil("C" + std::to_string(i));
      // The mark as the journal holds it, read back: a flush that met a failing write returns
      // without it, and the test kills this station trusting that the journal has it.
      station.Journal().Flush();
      std::int64_t mark = 0;
      std::int64_t count = 0;
      windrel::journal::JournalReader reader;
      if (!reader.Open(argv[2]) ||
          !reader.ForwardedMark(windrel::journal::COIL_STREAM, mark, count)) {
        mark = 0;
      }
      std::printf("mark %lld\n", static_cast<long long>(mark));
      std::fflush(stdout);
    }
    std::printf("written\n");
    std::fflush(stdout);
    // Until killed, or until the test's end of its stdin.
    char ignored = 0;
    while (read(STDIN_FILENO, &ignored, 1) > 0) {
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
  return 0;
}
