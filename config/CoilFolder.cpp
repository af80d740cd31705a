/*
 * Derives the default coil folder from the settings store's location and creates it only when it
 * is the folder in use.
 */
#include "CoilFolder.h"

#include <filesystem>
#include <system_error>

namespace windrel {

namespace fs = std::filesystem;

std::string DefaultCoilFolder(const std::string& store_path) {
  std::error_code ec;
  fs::path store = fs::absolute(store_path, ec);
  // When the absolute path cannot be formed, the path is used as given.
  if (ec) store = store_path;
  return (store.parent_path() / "coils").string() + "/";
}

Status CreateDefaultCoilFolder(const std::string& coil_folder, const std::string& store_path) {
  // An exact text comparison, so the same folder spelt without its trailing "/" counts as another
  // folder and is not created.
  if (coil_folder != DefaultCoilFolder(store_path)) return Status::Ok();
  std::error_code ec;
  fs::create_directories(coil_folder, ec);
  if (ec) {
    return Status::Failure("cannot create the coil folder " + coil_folder + ": " + ec.message());
  }
  return Status::Ok();
}

}  // namespace windrel
