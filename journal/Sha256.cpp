/*
 * Hashes the given bytes with libsodium's SHA-256 and spells the 32-byte digest as lower-case hex,
 * setting libsodium up once per process on the first call.
 */
#include "Sha256.h"

#include <sodium.h>

#include <array>
#include <mutex>

namespace windrel::journal {

std::string Sha256Hex(std::span<const std::byte> bytes) {
  // libsodium picks its fastest implementation at initialisation; hashing works either way.
  static std::once_flag once;
  // Concurrent first callers wait for the one initialisation, and its result is ignored.
  std::call_once(once, [] { [[maybe_unused]] const int ready = sodium_init(); });

  std::array<unsigned char, crypto_hash_sha256_BYTES> digest{};
  crypto_hash_sha256(digest.data(), reinterpret_cast<const unsigned char*>(bytes.data()),
                     bytes.size());
  constexpr const char* DIGITS = "0123456789abcdef";
  std::string hex;
  hex.reserve(digest.size() * 2);
  for (unsigned char byte : digest) {
    // High nibble first: byte 0xa5 gives 'a' then '5'.
    hex += DIGITS[byte >> 4];
    hex += DIGITS[byte & 0x0f];
  }
  return hex;
}

}  // namespace windrel::journal
