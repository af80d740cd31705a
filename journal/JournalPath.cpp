/*
 * Picks the journal file: WINDREL_JOURNAL when it is set and non-empty, else journal.db beside the
 * registry store's default path.
 */
#include <cstdlib>
#include <filesystem>

#include "JournalWriter.h"
#include "RegistryStore.h"

namespace windrel::journal {

std::string DefaultJournalPath() {
  if (const char* env = std::getenv("WINDREL_JOURNAL"); env && *env) return env;
  return (std::filesystem::path(RegistryStore::DefaultPath()).parent_path() / "journal.db")
      .string();
}

}  // namespace windrel::journal
