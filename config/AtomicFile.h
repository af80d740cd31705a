// Whole-file writes that never leave a half-written file behind, and bounded reads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace windrel {

// Writes a temporary file beside `path`, flushes it to the disk and renames it over `path`.
bool WriteFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes,
                         std::string& error);
// Reads at most `limit` bytes from the front of the file.
bool ReadFileFront(const std::string& path, std::size_t limit, std::vector<std::uint8_t>& bytes,
                   std::string& error);

}  // namespace windrel
