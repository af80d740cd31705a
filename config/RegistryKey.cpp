/*
 * Builds typed registry values and reads, writes, lists and removes the values of one open key.
 * Reads, listing and removal run SQL against the reg_values rows of the key's id over the store's
 * connection. Every write goes back through the store's WriteGroup by the key's path, so a single
 * Set is a one-value transaction that re-creates the key row if it has gone. Any call on a closed
 * key fails before touching the store.
 */
#include <sqlite3.h>

#include <cstring>

#include "LittleEndian.h"
#include "RegistryStore.h"
#include "SqliteStatement.h"

namespace windrel {

using detail::SqliteStatement;

RegValue RegValue::Binary(std::string_view name, const void* bytes, std::size_t size) {
  const auto* begin = static_cast<const std::uint8_t*>(bytes);
  return RegValue{std::string(name), REG_BINARY, std::vector<std::uint8_t>(begin, begin + size)};
}

RegValue RegValue::Dword(std::string_view name, std::int32_t value) {
  // The signed value is stored by its bit pattern, so -1 becomes the four bytes FF FF FF FF.
  const FourBytes bytes = ToLittleEndian(static_cast<std::uint32_t>(value));
  return RegValue{std::string(name), REG_DWORD, {bytes.begin(), bytes.end()}};
}

RegValue RegValue::Text(std::string_view name, std::string_view text) {
  RegValue value{std::string(name), REG_SZ, std::vector<std::uint8_t>(text.begin(), text.end())};
  // The NUL is part of the stored bytes, so "abc" is kept as four bytes and a read of it reports
  // size 4.
  value.data.push_back(0);
  return value;
}

Status RegistryKey::QueryFourBytes(std::string_view name, std::uint32_t& member,
                                   QueryResult& result) const {
  // The buffer starts as the member's current bytes: with member 0x11223344 and a stored two-byte
  // value AA BB the member becomes 0x1122BBAA, while a value over four bytes is TooLarge and
  // leaves the member as it was.
  FourBytes bytes = ToLittleEndian(member);
  const Status read = Query(name, bytes.data(), bytes.size(), result);
  if (read && result.Read()) member = FromLittleEndian(bytes.data());
  return read;
}

Status RegistryKey::Query(std::string_view name, void* buffer, std::size_t limit,
                          QueryResult& result) const {
  // Reset first, so a missing value, a closed key or a failure all report Missing with size 0.
  result = QueryResult();
  if (!store_) return Status::Failure("registry key is not open");
  // The name column is declared NOCASE, so this lookup ignores ASCII case: "Foo" finds a value
  // written as "foo".
  SqliteStatement select(store_->db_,
                         "SELECT type, data FROM reg_values WHERE key_id = ?1 AND name = ?2");
  if (!select.Prepared()) return store_->FailSql("cannot read value");
  select.Bind(1, id_);
  select.Bind(2, name);
  const int rc = select.Step();
  if (rc == SQLITE_DONE) return Status::Ok();  // missing
  if (rc != SQLITE_ROW) return store_->FailSql("cannot read value \"" + std::string(name) + "\"");
  result.type = static_cast<std::uint32_t>(select.Int(0));
  const void* data = select.Blob(1);
  result.size = select.Bytes(1);
  if (result.size > limit) {
    result.status = QueryStatus::TooLarge;
    return Status::Ok();
  }
  if (result.size > 0) std::memcpy(buffer, data, result.size);
  result.status = QueryStatus::Read;
  return Status::Ok();
}

Status RegistryKey::Set(std::string_view name, std::uint32_t type, const void* data,
                        std::size_t size) {
  const auto* begin = static_cast<const std::uint8_t*>(data);
  return Set(RegValue{std::string(name), type, std::vector<std::uint8_t>(begin, begin + size)});
}

Status RegistryKey::Set(const RegValue& value) {
  return SetGroup(std::span(&value, 1));
}

Status RegistryKey::SetGroup(std::span<const RegValue> values) {
  if (!store_) return Status::Failure("registry key is not open");
  return store_->WriteGroup(path_, values);
}

Status RegistryKey::Enumerate(std::vector<RegValue>& out) const {
  out.clear();
  if (!store_) return Status::Failure("registry key is not open");
  SqliteStatement select(
      store_->db_, "SELECT name, type, data FROM reg_values WHERE key_id = ?1 ORDER BY rowid");
  if (!select.Prepared()) return store_->FailSql("cannot list values");
  select.Bind(1, id_);
  int rc;
  while ((rc = select.Step()) == SQLITE_ROW) {
    RegValue value;
    value.name = std::string(select.Text(0));
    value.type = static_cast<std::uint32_t>(select.Int(1));
    const auto* data = static_cast<const std::uint8_t*>(select.Blob(2));
    value.data.assign(data, data + select.Bytes(2));
    out.push_back(std::move(value));
  }
  // A failed step ends the loop with the rows read so far still in `out`.
  if (rc != SQLITE_DONE) return store_->FailSql("cannot list values");
  return Status::Ok();
}

Status RegistryKey::DeleteValue(std::string_view name, bool& existed) {
  existed = false;
  if (!store_) return Status::Failure("registry key is not open");
  SqliteStatement remove(store_->db_, "DELETE FROM reg_values WHERE key_id = ?1 AND name = ?2");
  if (!remove.Prepared()) return store_->FailSql("cannot remove value");
  remove.Bind(1, id_);
  remove.Bind(2, name);
  if (remove.Step() != SQLITE_DONE) {
    return store_->FailSql("cannot remove value \"" + std::string(name) + "\"");
  }
  // sqlite3_changes counts the rows this DELETE removed; the (key_id, name) uniqueness keeps it at
  // 0 or 1.
  existed = sqlite3_changes(store_->db_) > 0;
  return Status::Ok();
}

}  // namespace windrel
