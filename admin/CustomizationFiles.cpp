/*
 * Holds the two transfer failure texts and builds the shown message, putting the system's reason
 * after a blank line when there is one.
 */
#include "CustomizationFiles.h"

namespace windrel {

const char* const EXPORT_WRITE_FAILURE = "Sorry, could not open the specified file for writing.";
const char* const IMPORT_READ_FAILURE = "Sorry, could not open the specified file for reading.";

std::string TransferFailureText(const char* message, const std::string& reason) {
  if (reason.empty()) return message;
  return std::string(message) + "\n\n" + reason;
}

}  // namespace windrel
