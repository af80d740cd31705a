#include "CustomizationFiles.h"

namespace windrel {

const char* const EXPORT_WRITE_FAILURE = "Sorry, could not open the specified file for writing.";
const char* const IMPORT_READ_FAILURE = "Sorry, could not open the specified file for reading.";

std::string WithExportExtension(const std::string& path) {
  const std::size_t name_start = path.find_last_of('/') + 1;  // npos + 1 is 0
  const std::size_t dot = path.find('.', name_start);
  // A name that only starts with a dot (".dat") is a hidden file without an extension.
  if (dot != std::string::npos && dot > name_start) return path;
  return path + EXPORT_DEFAULT_EXTENSION;
}

std::string TransferFailureText(const char* message, const std::string& reason) {
  if (reason.empty()) return message;
  return std::string(message) + "\n\n" + reason;
}

}  // namespace windrel
