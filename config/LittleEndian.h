// Stored four-byte figures are little-endian whatever the host.
#pragma once

#include <array>
#include <cstdint>

namespace windrel {

using FourBytes = std::array<std::uint8_t, 4>;

constexpr FourBytes ToLittleEndian(std::uint32_t bits) {
  return {static_cast<std::uint8_t>(bits), static_cast<std::uint8_t>(bits >> 8),
          static_cast<std::uint8_t>(bits >> 16), static_cast<std::uint8_t>(bits >> 24)};
}

// Reads the four bytes at `bytes`.
constexpr std::uint32_t FromLittleEndian(const std::uint8_t* bytes) {
  return std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8 | std::uint32_t{bytes[2]} << 16 |
         std::uint32_t{bytes[3]} << 24;
}

}  // namespace windrel
