#include "Passwords.h"

#include <sodium.h>

#include <array>
#include <mutex>

#include "RegistryKeys.h"
#include "RegistryStore.h"

namespace windrel {

namespace {

std::string_view DefaultWord(PasswordKind kind) {
  return kind == PasswordKind::Admin ? DEFAULT_ADMIN_PASSWORD : DEFAULT_EXIT_PASSWORD;
}

// Room for the longest hash with its NUL, plus one byte that always stays NUL.
using HashText = std::array<char, crypto_pwhash_STRBYTES + 1>;

// A stored hash is a NUL-terminated text; anything else is kept as a hash that matches nothing.
// `stored` is false when no hash is stored under `key_name`.
Status ReadHashFrom(RegistryStore& store, const char* key_name, PasswordKind kind, HashText& hash,
                    bool& stored) {
  hash.fill('\0');
  stored = false;
  RegistryKey key;
  if (Status opened = store.OpenKey(key_name, key); !opened || !key.IsOpen()) return opened;
  QueryResult result;
  if (Status read = key.Query(PasswordValueName(kind), hash.data(), hash.size() - 1, result);
      !read) {
    return read;
  }
  // An oversized value is no hash of ours and verifies nothing.
  if (result.status == QueryStatus::TooLarge) hash.fill('\0');
  stored = result.status != QueryStatus::Missing;
  return Status::Ok();
}

// Stations that set a password before the passwords had a key of their own keep it in the
// settings key; it counts until a new one is set, so that it never falls back to the default.
Status ReadHash(RegistryStore& store, PasswordKind kind, HashText& hash, bool& stored) {
  if (Status read = ReadHashFrom(store, PASSWORDS_KEY, kind, hash, stored); !read || stored) {
    return read;
  }
  return ReadHashFrom(store, SETTINGS_KEY, kind, hash, stored);
}

Status SodiumReady() {
  static std::once_flag once;
  static bool ready = false;
  std::call_once(once, [] { ready = sodium_init() >= 0; });
  return ready ? Status::Ok() : Status::Failure("the password library could not be initialised");
}

}  // namespace

const char* PasswordValueName(PasswordKind kind) {
  return kind == PasswordKind::Admin ? "AdminPassword" : "ExitPassword";
}

Status CheckPassword(RegistryStore& store, PasswordKind kind, std::string_view typed,
                     bool& accepted) {
  accepted = false;
  if (Status ready = SodiumReady(); !ready) return ready;
  HashText hash;
  bool stored = false;
  if (Status read = ReadHash(store, kind, hash, stored); !read) return read;
  if (!stored) {
    const std::string_view word = DefaultWord(kind);
    accepted =
        typed.size() == word.size() && sodium_memcmp(typed.data(), word.data(), word.size()) == 0;
  } else {
    accepted =
        hash[0] != '\0' && crypto_pwhash_str_verify(hash.data(), typed.data(), typed.size()) == 0;
  }
  return Status::Ok();
}

Status HashSecret(std::string_view word, std::string& hash) {
  hash.clear();
  if (Status ready = SodiumReady(); !ready) return ready;
  HashText text{};
  if (crypto_pwhash_str(text.data(), word.data(), word.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                        crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
    return Status::Failure("the password could not be hashed (out of memory)");
  }
  hash = text.data();
  sodium_memzero(text.data(), text.size());
  return Status::Ok();
}

Status SecretMatches(std::string_view hash, std::string_view word, bool& matches) {
  matches = false;
  if (Status ready = SodiumReady(); !ready) return ready;
  if (hash.empty() || hash.size() >= crypto_pwhash_STRBYTES) return Status::Ok();
  HashText text{};
  hash.copy(text.data(), hash.size());
  matches = crypto_pwhash_str_verify(text.data(), word.data(), word.size()) == 0;
  return Status::Ok();
}

Status SetPassword(RegistryStore& store, PasswordKind kind, std::string_view word) {
  if (word.empty()) return Status::Failure("an empty password is not allowed");
  std::string hash;
  if (Status hashed = HashSecret(word, hash); !hashed) return hashed;
  const RegValue value = RegValue::Text(PasswordValueName(kind), hash);
  sodium_memzero(hash.data(), hash.size());
  return store.WriteGroup(PASSWORDS_KEY, std::span(&value, 1));
}

Status GetPasswordState(RegistryStore& store, PasswordKind kind, PasswordState& state) {
  HashText hash;
  bool stored = false;
  const Status read = ReadHash(store, kind, hash, stored);
  state = stored ? PasswordState::Set : PasswordState::Default;
  return read;
}

}  // namespace windrel
