// A registry with Windows semantics kept in one SQLite file: keys exist or not, values are typed
// and keep their exact bytes. The station and windrelctl may share the file at the same time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Status.h"

struct sqlite3;

namespace windrel {

// Value types, numbered as the Windows registry numbers them.
inline constexpr std::uint32_t REG_SZ = 1;
inline constexpr std::uint32_t REG_BINARY = 3;
inline constexpr std::uint32_t REG_DWORD = 4;

struct RegValue {
  std::string name;
  std::uint32_t type = REG_BINARY;
  std::vector<std::uint8_t> data;

  static RegValue Binary(std::string_view name, const void* bytes, std::size_t size);
  static RegValue Dword(std::string_view name, std::int32_t value);    // little-endian
  static RegValue Text(std::string_view name, std::string_view text);  // stored with its NUL
};

// What a read of a value found, when the store could be read at all.
enum class QueryStatus {
  Read,      // the value's bytes are in the caller's buffer
  Missing,   // no such value; the buffer is untouched
  TooLarge,  // the value is larger than the limit; the buffer is untouched
};

struct QueryResult {
  QueryStatus status = QueryStatus::Missing;
  std::uint32_t type = 0;  // stored type (Read and TooLarge)
  std::size_t size = 0;    // stored byte size (Read and TooLarge)

  bool Read() const { return status == QueryStatus::Read; }
};

class RegistryStore;

// An open key. It refers to its store, which must outlive it.
class RegistryKey {
 public:
  RegistryKey() = default;

  bool IsOpen() const { return store_ != nullptr; }
  const std::string& Path() const { return path_; }

  // Copies the value into `buffer` when it fits in `limit` bytes; `result` says whether it did.
  // The type is not checked. Fails only when the store cannot be read.
  Status Query(std::string_view name, void* buffer, std::size_t limit, QueryResult& result) const;
  // Reads a value of up to four bytes over the member's own little-endian bytes, as a read
  // straight into the member would: a shorter value replaces only the low bytes.
  Status QueryFourBytes(std::string_view name, std::uint32_t& member, QueryResult& result) const;
  Status Set(std::string_view name, std::uint32_t type, const void* data, std::size_t size);
  Status Set(const RegValue& value);
  // All values or none: one transaction.
  Status SetGroup(std::span<const RegValue> values);
  // Values in the order they were first written.
  Status Enumerate(std::vector<RegValue>& out) const;
  // Removes the value; `existed` tells whether there was one to remove.
  Status DeleteValue(std::string_view name, bool& existed);

 private:
  friend class RegistryStore;
  RegistryStore* store_ = nullptr;
  std::int64_t id_ = 0;
  std::string path_;
};

// One connection to the file. Use one store object per thread; separate objects (and
// processes) share the file safely, waiting up to a few seconds for each other's writes.
class RegistryStore {
 public:
  // Nothing is opened or created until a key is opened or created.
  explicit RegistryStore(std::string path);
  ~RegistryStore();
  RegistryStore(const RegistryStore&) = delete;
  RegistryStore& operator=(const RegistryStore&) = delete;

  // $WINDREL_REGISTRY; else /var/lib/krm-windrel/registry.db when that folder is writable;
  // else $XDG_STATE_HOME (or ~/.local/state) + /krm-windrel/registry.db.
  static std::string DefaultPath();

  const std::string& Path() const { return path_; }

  // Opens an existing key; never creates the key or the file. A missing key is no failure:
  // `out` is then left closed (out.IsOpen() is false). A file that is not a usable store
  // fails with the reason, naming the file, and is left as it is.
  Status OpenKey(std::string_view key, RegistryKey& out);
  // Opens the key, creating it (and the file and its folder) when missing.
  Status CreateKey(std::string_view key, RegistryKey& out);
  // Creates or opens the key and writes all values in one transaction: all or nothing.
  Status WriteGroup(std::string_view key, std::span<const RegValue> values);

 private:
  friend class RegistryKey;

  Status Connect(bool create);
  Status CheckUsable(bool& empty);
  Status CreateSchema();
  Status FindKey(std::string_view key, std::int64_t& id, bool& found);
  Status InsertKey(std::string_view key, std::int64_t& id);
  Status WriteValue(std::int64_t key_id, const RegValue& value);
  Status Exec(const char* sql);
  Status Fail(const std::string& why) const;
  Status FailSql(const std::string& doing) const;

  std::string path_;
  sqlite3* db_ = nullptr;
  bool hasSchema_ = false;
};

}  // namespace windrel
