// The administrator and exit passwords. Only a password hash is ever stored; while none is,
// the setting's default word counts.
#pragma once

#include <string>
#include <string_view>

#include "Status.h"

namespace windrel {

class RegistryStore;

enum class PasswordKind { Admin, Exit };

// The settings' defaults, in force until a password is set.
inline constexpr std::string_view DEFAULT_ADMIN_PASSWORD = "trelmox";
inline constexpr std::string_view DEFAULT_EXIT_PASSWORD = "qxv";

// "AdminPassword" or "ExitPassword" under the passwords key.
const char* PasswordValueName(PasswordKind kind);

// `accepted` tells whether `typed` is the password. A store that cannot be read fails and
// accepts no word, so that a busy or broken file never brings the default back.
Status CheckPassword(RegistryStore& store, PasswordKind kind, std::string_view typed,
                     bool& accepted);

// Stores the hash of `word` under the passwords key. An empty word is refused.
Status SetPassword(RegistryStore& store, PasswordKind kind, std::string_view word);

// The one way the station hashes a secret it must recognise but never keep (passwords, operators'
// PINs and badges): libsodium's password hash, as text.
Status HashSecret(std::string_view word, std::string& hash);
// Whether `word` is the secret `hash` was made from; an empty or foreign hash matches nothing.
Status SecretMatches(std::string_view hash, std::string_view word, bool& matches);

enum class PasswordState { Default, Set };
Status GetPasswordState(RegistryStore& store, PasswordKind kind, PasswordState& state);

}  // namespace windrel
