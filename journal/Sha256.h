// The SHA-256 a coil record names its recipe by.
#pragma once

#include <cstddef>
#include <span>
#include <string>

namespace windrel::journal {

// 64 lower-case hex digits.
std::string Sha256Hex(std::span<const std::byte> bytes);

}  // namespace windrel::journal
