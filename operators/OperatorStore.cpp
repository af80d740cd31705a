/*
 * Keeps each operator as one text value under OPERATORS_KEY, named by the operator, holding the
 * role and the two hashes on separate lines. Every lookup reads and decodes the whole key through
 * ListOperators and then scans it, and a single damaged value fails the whole read. Lookups by PIN
 * or badge call SecretMatches on each stored hash in turn until one matches. Changes first check
 * their input, then check that the name, PIN or badge is free, and only then hash and write the
 * full record back under the operator's stored name.
 */
#include "OperatorStore.h"

#include <algorithm>
#include <cctype>

#include "Passwords.h"
#include "QuotedText.h"
#include "RegistryStore.h"

namespace windrel::operators {

namespace {

// The stored text: "role\npin hash\nbadge hash". Hash texts hold no line feed.
std::string Encode(const OperatorRecord& record) {
  return std::string(RoleName(record.role)) + "\n" + record.pinHash + "\n" + record.badgeHash;
}

bool Decode(const RegValue& value, OperatorRecord& record) {
  // The stored data carries its terminating zero byte; it is checked here and left out of the text
  // below.
  if (value.type != REG_SZ || value.data.empty() || value.data.back() != 0) return false;
  const std::string text(value.data.begin(), value.data.end() - 1);
  const std::size_t first = text.find('\n');
  // A missing first line feed leaves second at npos too, so either missing separator refuses the
  // value.
  const std::size_t second = first == std::string::npos ? first : text.find('\n', first + 1);
  if (second == std::string::npos) return false;
  const auto role = RoleFromName(std::string_view(text).substr(0, first));
  if (!role) return false;
  record.name = value.name;
  record.role = *role;
  // With "setter\nH1\n", first is 6 and second is 9, giving pinHash "H1" and an empty badgeHash,
  // which means no badge.
  record.pinHash = text.substr(first + 1, second - first - 1);
  record.badgeHash = text.substr(second + 1);
  return true;
}

Status Write(RegistryStore& store, const OperatorRecord& record) {
  // The whole record is written each time, so a role or PIN change rewrites the value under the
  // same name with all its fields.
  const RegValue value = RegValue::Text(record.name, Encode(record));
  return store.WriteGroup(OPERATORS_KEY, std::span(&value, 1))
      .Context("cannot store operator " + QuotedText(record.name));
}

bool SameName(std::string_view a, std::string_view b) {
  // Compared byte by byte after tolower; strings of different lengths never match, and "Ana"
  // matches "ANA".
  return std::ranges::equal(a, b, [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  });
}

// The operator (other than `except`) whose hash `pick` gives matches `secret`.
Status FindBySecret(RegistryStore& store, std::string_view secret,
                    std::string OperatorRecord::*pick, std::string_view except,
                    std::optional<OperatorRecord>& out) {
  // The hashes can only be tested against the secret, not looked up, so every record is listed and
  // tried. The list is sorted by name, so the first match in that order wins. An error from
  // SecretMatches ends the search with that error.
  out.reset();
  std::vector<OperatorRecord> all;
  if (Status listed = ListOperators(store, all); !listed) return listed;
  for (OperatorRecord& record : all) {
    // Skipping `except` lets an operator be given the PIN they already have.
    if (SameName(record.name, except)) continue;
    bool matches = false;
    if (Status checked = SecretMatches(record.*pick, secret, matches); !checked) return checked;
    if (matches) {
      out = std::move(record);
      return Status::Ok();
    }
  }
  return Status::Ok();
}

Status Existing(RegistryStore& store, std::string_view name, OperatorRecord& record) {
  std::optional<OperatorRecord> found;
  if (Status read = FindOperator(store, name, found); !read) return read;
  // Turns "not found" into a failure; on success, record carries the name as stored, which the
  // writes and deletes below use.
  if (!found) return Status::Failure("there is no operator " + QuotedText(std::string(name)));
  record = std::move(*found);
  return Status::Ok();
}

Status PinFree(RegistryStore& store, std::string_view pin, std::string_view owner) {
  std::optional<OperatorRecord> other;
  if (Status found = FindBySecret(store, pin, &OperatorRecord::pinHash, owner, other); !found) {
    return found;
  }
  // This refusal names no operator, while the badge refusal in AddOperator does.
  if (other) return Status::Failure("that PIN is another operator's; choose another");
  return Status::Ok();
}

}  // namespace

Status CheckOperatorName(std::string_view name) {
  if (name.empty()) return Status::Failure("the operator's name is empty");
  if (name.size() > OPERATOR_NAME_MAX) {
    return Status::Failure("the operator's name has " + std::to_string(name.size()) +
                           " characters, at most " + std::to_string(OPERATOR_NAME_MAX) + " fit");
  }
  for (std::size_t i = 0; i < name.size(); ++i) {
    const auto byte = static_cast<unsigned char>(name[i]);
    // Bytes 0x00 to 0x1F and 0x7F are refused, while bytes from 0x80 up pass; the position is
    // counted from 1.
    if (byte < 0x20 || byte == 0x7F) {
      return Status::Failure("the operator's name holds a control character (byte " +
                             std::to_string(byte) + ") at position " + std::to_string(i + 1));
    }
  }
  // Control characters are already refused above, so in practice this catches a leading or
  // trailing ' ', as in "Ana ".
  if (std::isspace(static_cast<unsigned char>(name.front())) ||
      std::isspace(static_cast<unsigned char>(name.back()))) {
    return Status::Failure("the operator's name " + QuotedText(std::string(name)) +
                           " begins or ends with a space");
  }
  return Status::Ok();
}

Status CheckPin(std::string_view pin) {
  // The PIN itself is never put into the message: "0123" passes, while "12a4" and "123" are
  // refused.
  if (pin.size() < PIN_MIN_DIGITS || pin.size() > PIN_MAX_DIGITS ||
      !std::ranges::all_of(pin, [](char c) { return c >= '0' && c <= '9'; })) {
    return Status::Failure("a PIN is " + std::to_string(PIN_MIN_DIGITS) + " to " +
                           std::to_string(PIN_MAX_DIGITS) + " digits, nothing else");
  }
  return Status::Ok();
}

Status CheckBadge(std::string_view badge) {
  if (badge.empty()) return Status::Failure("the badge code is empty");
  if (badge.size() > BADGE_MAX) {
    return Status::Failure("the badge code is longer than " + std::to_string(BADGE_MAX) +
                           " characters");
  }
  for (const char c : badge) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      return Status::Failure("the badge code holds a control character (byte " +
                             std::to_string(byte) + ")");
    }
  }
  return Status::Ok();
}

Status ListOperators(RegistryStore& store, std::vector<OperatorRecord>& out) {
  out.clear();
  RegistryKey key;
  // A store that opens without a key returns its Ok status with an empty list: before any operator
  // is added, there are none.
  if (Status opened = store.OpenKey(OPERATORS_KEY, key); !opened || !key.IsOpen()) return opened;
  std::vector<RegValue> values;
  if (Status read = key.Enumerate(values); !read) return read;
  for (const RegValue& value : values) {
    OperatorRecord record;
    if (!Decode(value, record)) {
      return Status::Failure("the stored operator " + QuotedText(value.name) +
                             " is damaged; remove it and add it again");
    }
    out.push_back(std::move(record));
  }
  // Sorted by the exact bytes of the name, so case affects the order even though lookups ignore
  // it.
  std::ranges::sort(out, {}, &OperatorRecord::name);
  return Status::Ok();
}

Status FindOperator(RegistryStore& store, std::string_view name,
                    std::optional<OperatorRecord>& out) {
  out.reset();
  std::vector<OperatorRecord> all;
  if (Status listed = ListOperators(store, all); !listed) return listed;
  for (OperatorRecord& record : all) {
    if (SameName(record.name, name)) {
      out = std::move(record);
      break;
    }
  }
  return Status::Ok();
}

Status AddOperator(RegistryStore& store, std::string_view name, Role role, std::string_view pin,
                   std::optional<std::string_view> badge) {
  // All input is checked before the store is read, and hashing comes only after every uniqueness
  // check passes. The store is listed again for each of the name, PIN and badge checks.
  if (Status checked = CheckOperatorName(name); !checked) return checked;
  if (Status checked = CheckPin(pin); !checked) return checked;
  if (badge) {
    if (Status checked = CheckBadge(*badge); !checked) return checked;
  }
  std::optional<OperatorRecord> existing;
  if (Status read = FindOperator(store, name, existing); !read) return read;
  if (existing) {
    return Status::Failure("there is an operator " + QuotedText(existing->name) + " already");
  }
  if (Status free = PinFree(store, pin, {}); !free) return free;
  if (badge) {
    std::optional<OperatorRecord> other;
    if (Status found = FindBySecret(store, *badge, &OperatorRecord::badgeHash, {}, other); !found) {
      return found;
    }
    if (other) return Status::Failure("that badge is " + QuotedText(other->name) + "'s");
  }
  // Without a badge, badgeHash stays empty, which is how the record says there is no badge.
  OperatorRecord record{std::string(name), role, {}, {}};
  if (Status hashed = HashSecret(pin, record.pinHash); !hashed) return hashed;
  if (badge) {
    if (Status hashed = HashSecret(*badge, record.badgeHash); !hashed) return hashed;
  }
  return Write(store, record);
}

Status RemoveOperator(RegistryStore& store, std::string_view name) {
  OperatorRecord record;
  if (Status found = Existing(store, name, record); !found) return found;
  RegistryKey key;
  // The value is deleted under the stored spelling. If the key is gone or the value has vanished
  // since the read, existed stays false and the call fails.
  if (Status opened = store.OpenKey(OPERATORS_KEY, key); !opened) return opened;
  bool existed = false;
  if (key.IsOpen()) {
    if (Status removed = key.DeleteValue(record.name, existed); !removed) return removed;
  }
  if (!existed) return Status::Failure("there is no operator " + QuotedText(std::string(name)));
  return Status::Ok();
}

Status SetOperatorRole(RegistryStore& store, std::string_view name, Role role) {
  OperatorRecord record;
  if (Status found = Existing(store, name, record); !found) return found;
  record.role = role;
  return Write(store, record);
}

Status SetOperatorPin(RegistryStore& store, std::string_view name, std::string_view pin) {
  if (Status checked = CheckPin(pin); !checked) return checked;
  OperatorRecord record;
  if (Status found = Existing(store, name, record); !found) return found;
  // The owner is excluded, so setting an operator's own current PIN again succeeds.
  if (Status free = PinFree(store, pin, record.name); !free) return free;
  if (Status hashed = HashSecret(pin, record.pinHash); !hashed) return hashed;
  return Write(store, record);
}

Status OperatorByPin(RegistryStore& store, std::string_view pin,
                     std::optional<OperatorRecord>& out) {
  out.reset();
  // A malformed PIN is reported as belonging to nobody rather than as an input error, so the login
  // treats it like any other unknown PIN.
  if (!CheckPin(pin)) return Status::Ok();  // no PIN of anyone's
  return FindBySecret(store, pin, &OperatorRecord::pinHash, {}, out);
}

Status OperatorByBadge(RegistryStore& store, std::string_view badge,
                       std::optional<OperatorRecord>& out) {
  out.reset();
  if (!CheckBadge(badge)) return Status::Ok();
  return FindBySecret(store, badge, &OperatorRecord::badgeHash, {}, out);
}

}  // namespace windrel::operators
