#include "Passwords.h"

#include <sodium.h>

#include <array>
#include <mutex>

#include "RegistryKeys.h"
#include "RegistryStore.h"

namespace windrel {

namespace {

bool SodiumReady() {
  static std::once_flag once;
  static bool ready = false;
  std::call_once(once, [] { ready = sodium_init() >= 0; });
  return ready;
}

std::string_view DefaultWord(PasswordKind kind) {
  return kind == PasswordKind::Admin ? DEFAULT_ADMIN_PASSWORD : DEFAULT_EXIT_PASSWORD;
}

enum class Stored { Absent, Hash, Failed };

// Room for the longest hash with its NUL, plus one byte that always stays NUL.
using HashText = std::array<char, crypto_pwhash_STRBYTES + 1>;

// A stored hash is a NUL-terminated text; anything else is kept as a hash that matches nothing.
Stored ReadHash(RegistryStore& store, PasswordKind kind, HashText& hash, std::string* error) {
  hash.fill('\0');
  RegistryKey key;
  const KeyStatus status = store.OpenKey(SETTINGS_KEY, key);
  if (status == KeyStatus::Missing) return Stored::Absent;
  if (status == KeyStatus::Failed) {
    if (error) *error = store.Error();
    return Stored::Failed;
  }
  const QueryResult result = key.Query(PasswordValueName(kind), hash.data(), hash.size() - 1);
  switch (result.status) {
    case QueryStatus::Missing:
      return Stored::Absent;
    case QueryStatus::Failed:
      if (error) *error = store.Error();
      return Stored::Failed;
    case QueryStatus::TooLarge:
      hash.fill('\0');  // an oversized value is no hash of ours and verifies nothing
      return Stored::Hash;
    case QueryStatus::Read:
      return Stored::Hash;
  }
  return Stored::Failed;
}

}  // namespace

const char* PasswordValueName(PasswordKind kind) {
  return kind == PasswordKind::Admin ? "AdminPassword" : "ExitPassword";
}

bool CheckPassword(RegistryStore& store, PasswordKind kind, std::string_view typed,
                   std::string* error) {
  if (!SodiumReady()) {
    if (error) *error = "the password library could not be initialised";
    return false;
  }
  HashText hash;
  switch (ReadHash(store, kind, hash, error)) {
    case Stored::Failed:
      return false;
    case Stored::Absent: {
      const std::string_view word = DefaultWord(kind);
      return typed.size() == word.size() &&
             sodium_memcmp(typed.data(), word.data(), word.size()) == 0;
    }
    case Stored::Hash:
      return hash[0] != '\0' &&
             crypto_pwhash_str_verify(hash.data(), typed.data(), typed.size()) == 0;
  }
  return false;
}

bool SetPassword(RegistryStore& store, PasswordKind kind, std::string_view word,
                 std::string& error) {
  if (word.empty()) {
    error = "an empty password is not allowed";
    return false;
  }
  if (!SodiumReady()) {
    error = "the password library could not be initialised";
    return false;
  }
  HashText hash{};
  if (crypto_pwhash_str(hash.data(), word.data(), word.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                        crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
    error = "the password could not be hashed (out of memory)";
    return false;
  }
  const RegValue value = RegValue::Text(PasswordValueName(kind), hash.data());
  sodium_memzero(hash.data(), hash.size());
  if (!store.WriteGroup(SETTINGS_KEY, std::span(&value, 1))) {
    error = store.Error();
    return false;
  }
  return true;
}

PasswordState GetPasswordState(RegistryStore& store, PasswordKind kind, std::string* error) {
  HashText hash;
  switch (ReadHash(store, kind, hash, error)) {
    case Stored::Absent:
      return PasswordState::Default;
    case Stored::Hash:
      return PasswordState::Set;
    case Stored::Failed:
      break;
  }
  return PasswordState::Unreadable;
}

}  // namespace windrel
