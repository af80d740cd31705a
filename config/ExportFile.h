// The settings export file: a ControlData image built from the association fields, then the
// talk delay as a little-endian 32-bit integer. 6104 bytes, no header.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "Associations.h"
#include "Status.h"

namespace windrel {

inline constexpr std::size_t EXPORT_FILE_SIZE = CONTROL_DATA_SIZE + 4;
inline constexpr const char* EXPORT_DEFAULT_NAME = "KRMExport.dat";

// Bytes behind each terminator and address slots 28..39 are zeros.
std::array<std::uint8_t, EXPORT_FILE_SIZE> BuildExportImage(const AssociationFields& fields);
// A short image gives empty slots where it ends and a talk delay of 0 when that is cut off;
// bytes past 6104 are ignored.
AssociationFields ParseExportImage(std::span<const std::uint8_t> bytes);

// Replaces the file atomically: a reader sees the old file or the whole new one.
Status WriteExportFile(const std::string& path, const AssociationFields& fields);
Status ReadExportFile(const std::string& path, AssociationFields& fields);

}  // namespace windrel
