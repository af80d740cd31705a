/*
 * Returns the last export folder while it is still a directory, else the home folder; a failed
 * check counts as gone.
 */
#include "ExportFolders.h"

#include <filesystem>
#include <system_error>

namespace windrel {

std::string ExportFolders::StartFolder() const {
  std::error_code error;
  if (!lastUsed_.empty() && std::filesystem::is_directory(lastUsed_, error)) return lastUsed_;
  return home_;
}

}  // namespace windrel
