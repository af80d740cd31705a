// Journals coils and events as fast as the writer takes them, until it is killed. Every fourth
// coil is left running and abandoned by the next RUN COIL; the others complete.
//   journal_kill_child JOURNAL
#include <cstdio>
#include <string>

#include "JournalWriter.h"
#include "KillChildRecipe.h"

namespace {

using namespace windrel::journal;
using namespace windrel::journal::testing;

void WindOneCoil(JournalWriter& writer, int n) {
  const int recipe = n % KILL_CHILD_RECIPES;
  CoilStarted coil;
  coil.time = Clock::now();
  coil.recipe = KillChildRecipeName(recipe);
  coil.krm = KillChildKrm(recipe);
  coil.numCoils = 8;
  coil.direction = n % 2;
  coil.layers = 3;
  coil.home = 1.5f;
  coil.tensions = {100, 110, 120};
  coil.rows = KILL_CHILD_ROWS;
  writer.Post(Event{Clock::now(), EventKind::Command, "RUN COIL"});
  writer.Post(std::move(coil));
  writer.Post(CoilMark{Clock::now(), CoilMarkKind::CycleStart});
  for (int row = 0; row < KILL_CHILD_ROWS; ++row) {
    writer.Post(CoilRows{RowTally::Streamed, 1});
    if (row % 10 == 0)
      writer.Post(Event{Clock::now(), EventKind::Message, "row " + std::to_string(row)});
  }
  // Messages between them keep each fault a burst of its own.
  for (int fault = 0; fault < KILL_CHILD_FAULTS; ++fault) {
    writer.Post(Event{Clock::now(), EventKind::Link, "no reply", 1});
    writer.Post(Event{Clock::now(), EventKind::Message, "The drive does not answer"});
  }
  if (n % 4 != 3) writer.Post(CoilEnded{Clock::now(), Outcome::Completed});
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: journal_kill_child JOURNAL\n");
    return 2;
  }
  WriterOptions options;
  options.path = argv[1];
  options.tell = [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); };
  JournalWriter writer(options);
  for (int n = 0;; ++n) {
    WindOneCoil(writer, n);
    // Keeps the queue short: the child posts as fast as the journal is written, no faster.
    writer.Flush();
  }
}
