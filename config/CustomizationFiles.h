// The file side of the Control Customization dialog's "Export Settings" and "Import Settings":
// the file dialogs' filter, the messages, and the name the save dialog settles on.
#pragma once

#include <string>

namespace windrel {

inline constexpr const char* EXPORT_FILE_FILTER = "Binary Data File (*.dat)";
inline constexpr const char* EXPORT_DEFAULT_EXTENSION = ".dat";
extern const char* const EXPORT_WRITE_FAILURE;
extern const char* const IMPORT_READ_FAILURE;

// The chosen path with ".dat" added when its file name has no extension of its own.
std::string WithExportExtension(const std::string& path);

// The failure message with the system's reason on a line below it, when there is one.
std::string TransferFailureText(const char* message, const std::string& reason);

}  // namespace windrel
