// The administrator and exit passwords. Only a password hash is ever stored; while none is,
// the setting's default word counts.
#pragma once

#include <string>
#include <string_view>

namespace windrel {

class RegistryStore;

enum class PasswordKind { Admin, Exit };

// The settings' defaults, in force until a password is set.
inline constexpr std::string_view DEFAULT_ADMIN_PASSWORD = "trelmox";
inline constexpr std::string_view DEFAULT_EXIT_PASSWORD = "qxv";

// "AdminPassword" or "ExitPassword" under the settings key.
const char* PasswordValueName(PasswordKind kind);

// True when `typed` is the password. A store that cannot be read refuses every word (with the
// reason in `error`), so that a busy or broken file never brings the default back.
bool CheckPassword(RegistryStore& store, PasswordKind kind, std::string_view typed,
                   std::string* error = nullptr);

// Stores the hash of `word`, creating the settings key when missing. An empty word is refused.
bool SetPassword(RegistryStore& store, PasswordKind kind, std::string_view word,
                 std::string& error);

enum class PasswordState { Default, Set, Unreadable };
PasswordState GetPasswordState(RegistryStore& store, PasswordKind kind,
                               std::string* error = nullptr);

}  // namespace windrel
