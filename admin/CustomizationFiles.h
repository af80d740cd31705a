// The file side of the Control Customization dialog's "Export Settings" and "Import Settings":
// the file dialogs' filter (whose "*.dat" the save dialog adds to a name typed without an
// extension) and the messages.
#pragma once

#include <string>

namespace windrel {

inline constexpr const char* EXPORT_FILE_FILTER = "Binary Data File (*.dat)";
extern const char* const EXPORT_WRITE_FAILURE;
extern const char* const IMPORT_READ_FAILURE;

// The failure message with the system's reason on a line below it, when there is one.
std::string TransferFailureText(const char* message, const std::string& reason);

}  // namespace windrel
