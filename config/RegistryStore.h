// A registry with Windows semantics kept in one SQLite file: keys exist or not, values are typed
// and keep their exact bytes. The station and windrelctl may share the file at the same time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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

enum class QueryStatus {
  Read,      // the value's bytes are in the caller's buffer
  Missing,   // no such value; the buffer is untouched
  TooLarge,  // the value is larger than the limit; the buffer is untouched
  Failed,    // the store could not be read; see Error()
};

struct QueryResult {
  QueryStatus status = QueryStatus::Failed;
  std::uint32_t type = 0;  // stored type (Read and TooLarge)
  std::size_t size = 0;    // stored byte size (Read and TooLarge)

  bool Ok() const { return status == QueryStatus::Read; }
};

enum class KeyStatus { Opened, Missing, Failed };

class RegistryStore;

// An open key. It refers to its store, which must outlive it.
class RegistryKey {
 public:
  RegistryKey() = default;

  bool IsOpen() const { return store_ != nullptr; }
  const std::string& Path() const { return path_; }

  // Copies the value into `buffer` when it fits in `limit` bytes. The type is not checked.
  QueryResult Query(std::string_view name, void* buffer, std::size_t limit) const;
  // Reads a value of up to four bytes over the member's own little-endian bytes, as a read
  // straight into the member would: a shorter value replaces only the low bytes.
  QueryResult QueryFourBytes(std::string_view name, std::uint32_t& member) const;
  bool Set(std::string_view name, std::uint32_t type, const void* data, std::size_t size);
  bool Set(const RegValue& value);
  // All values or none: one transaction.
  bool SetGroup(std::span<const RegValue> values);
  // Values in the order they were first written.
  bool Enumerate(std::vector<RegValue>& out) const;

  // Reason of the last failure of the store behind this key.
  const std::string& Error() const;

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
  // The reason of the last failure, naming the file.
  const std::string& Error() const { return error_; }

  // Opens an existing key; never creates the key or the file. A file that is not a usable
  // store gives Failed with the reason, and is left as it is.
  KeyStatus OpenKey(std::string_view key, RegistryKey& out);
  // Opens the key, creating it (and the file and its folder) when missing.
  bool CreateKey(std::string_view key, RegistryKey& out);
  // Creates or opens the key and writes all values in one transaction: all or nothing.
  bool WriteGroup(std::string_view key, std::span<const RegValue> values);

 private:
  friend class RegistryKey;

  bool Connect(bool create);
  bool CheckUsable(bool& empty);
  bool CreateSchema();
  bool FindKey(std::string_view key, std::int64_t& id, bool& found);
  bool InsertKey(std::string_view key, std::int64_t& id);
  bool WriteValue(std::int64_t key_id, const RegValue& value);
  bool Exec(const char* sql);
  bool Fail(std::string why);
  bool FailSql(const char* doing);

  std::string path_;
  std::string error_;
  sqlite3* db_ = nullptr;
  bool has_schema_ = false;
};

}  // namespace windrel
