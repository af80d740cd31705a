// The station's operators, kept in the settings store under a key of their own: one value per
// operator, named by the operator's name, holding the role and the hashes of the PIN and of the
// badge. Neither a PIN nor a badge code is ever kept as it was typed or scanned.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Roles.h"
#include "Status.h"

namespace windrel {
class RegistryStore;
}

namespace windrel::operators {

inline constexpr const char* OPERATORS_KEY = "SOFTWARE\\Korvane Mfg\\Operators";
inline constexpr std::size_t OPERATOR_NAME_MAX = 64;
inline constexpr std::size_t PIN_MIN_DIGITS = 4;
inline constexpr std::size_t PIN_MAX_DIGITS = 12;
inline constexpr std::size_t BADGE_MAX = 128;

struct OperatorRecord {
  std::string name;
  Role role = Role::Operator;
  std::string pinHash;
  std::string badgeHash;  // empty: no badge
};

// A name must be 1 to 64 characters, no control character, no space at either edge.
Status CheckOperatorName(std::string_view name);
// 4 to 12 digits, nothing else.
Status CheckPin(std::string_view pin);
// 1 to 128 printable characters.
Status CheckBadge(std::string_view badge);

// Every operator, sorted by name. No key yet: none.
Status ListOperators(RegistryStore& store, std::vector<OperatorRecord>& out);
Status FindOperator(RegistryStore& store, std::string_view name,
                    std::optional<OperatorRecord>& out);

// Refused when the name is taken (names are told apart without regard to case, as the store's
// value names are), or when the PIN or the badge is another operator's: a PIN alone logs in,
// so two operators may not share one.
Status AddOperator(RegistryStore& store, std::string_view name, Role role, std::string_view pin,
                   std::optional<std::string_view> badge);
Status RemoveOperator(RegistryStore& store, std::string_view name);
Status SetOperatorRole(RegistryStore& store, std::string_view name, Role role);
Status SetOperatorPin(RegistryStore& store, std::string_view name, std::string_view pin);

// The operator whose PIN (or badge) it is; none when nobody's.
Status OperatorByPin(RegistryStore& store, std::string_view pin,
                     std::optional<OperatorRecord>& out);
Status OperatorByBadge(RegistryStore& store, std::string_view badge,
                       std::optional<OperatorRecord>& out);

}  // namespace windrel::operators
