#include "JournalIdentity.h"

#include <sodium.h>

#include <array>
#include <mutex>

namespace windrel::journal {

namespace {

// Where the hyphens of the text form go.
bool IsHyphenAt(std::size_t position) {
  return position == 8 || position == 13 || position == 18 || position == 23;
}

}  // namespace

std::string NewJournalId() {
  // randombytes_buf reads the kernel's generator (getrandom) either way; the initialisation only
  // chooses it once for all threads.
  static std::once_flag once;
  std::call_once(once, [] { [[maybe_unused]] const int ready = sodium_init(); });

  std::array<unsigned char, 16> bytes{};
  randombytes_buf(bytes.data(), bytes.size());
  bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0f) | 0x40);  // version 4: random
  bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3f) | 0x80);  // the RFC's variant

  constexpr const char* DIGITS = "0123456789abcdef";
  std::string text;
  text.reserve(36);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (IsHyphenAt(text.size())) text += '-';
    text += DIGITS[bytes[i] >> 4];
    text += DIGITS[bytes[i] & 0x0f];
  }
  return text;
}

bool IsJournalId(std::string_view text) {
  if (text.size() != 36) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (IsHyphenAt(i) ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
      return false;
    }
  }
  return true;
}

}  // namespace windrel::journal
