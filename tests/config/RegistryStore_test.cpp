/*
 * Tests a file-backed store of registry-style keys and typed values. OpenKey reports a missing key
 * as success with a closed key and never creates the file. CreateKey makes the key, any missing
 * folders and the file, and both key and value names compare without case. Values come back with
 * their type and exact bytes, and Query leaves the caller's buffer alone when a value is missing
 * or too large. WriteGroup writes all of a group or none of it, and two stores on one path see
 * each other's writes. Garbage, foreign or damaged files are reported with their path and a reason
 * and are never rewritten.
 */
#include "RegistryStore.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <array>
#include <cstring>
#include <filesystem>

#include "StatusAssert.h"
#include "TempDir.h"

namespace windrel {
namespace {

using testing::IsOk;
using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

constexpr const char* kKey = "SOFTWARE\\Korvane Mfg\\Data";

// Opens `name` into `key`; false when the key is missing. A store that cannot be read fails the
// test.
bool Opens(RegistryStore& store, const char* name, RegistryKey& key) {
  // OpenKey returns Ok for a missing key and shows absence only through IsOpen, so both have to be
  // checked.
  EXPECT_TRUE(IsOk(store.OpenKey(name, key)));
  return key.IsOpen();
}

// A read that must reach the store.
QueryResult Read(const RegistryKey& key, std::string_view name, void* buffer, std::size_t limit) {
  // Query's Status covers store failures only. Whether the value was read, missing or too large is
  // in the returned QueryResult.
  QueryResult result;
  EXPECT_TRUE(IsOk(key.Query(name, buffer, limit, result)));
  return result;
}

class RegistryStoreTest : public ::testing::Test {
 protected:
  TempDir dir;
  std::string path = dir.File("registry.db");
};

// Looking up a missing key must leave nothing on disk, not even an empty file.
TEST_F(RegistryStoreTest, OpeningNeverCreatesKeyOrFile) {
  RegistryStore store(path);
  RegistryKey key;
  EXPECT_FALSE(Opens(store, kKey, key));
  EXPECT_FALSE(key.IsOpen());
  EXPECT_FALSE(std::filesystem::exists(path));

  // After another key is created the file exists, yet kKey still opens as missing.
  ASSERT_TRUE(IsOk(store.CreateKey("SOFTWARE\\Other", key)));
  EXPECT_FALSE(Opens(store, kKey, key));
  // Key names compare without regard to case, as the registry's do.
  EXPECT_TRUE(Opens(store, "software\\OTHER", key));
}

TEST_F(RegistryStoreTest, EmptyFileHoldsNoKeysAndCanBeSetUp) {
  // A zero-byte file counts as an empty store, unlike the unreadable files in DamagedStoreTest.
  WriteBytes(path, {});
  RegistryStore store(path);
  RegistryKey key;
  EXPECT_FALSE(Opens(store, kKey, key));
  ASSERT_TRUE(IsOk(store.CreateKey(kKey, key)));
  EXPECT_TRUE(IsOk(key.Set(RegValue::Dword("CoilCount", 1))));
}

TEST_F(RegistryStoreTest, CreatesMissingFolders) {
  const std::string nested = dir.File("a/b/registry.db");
  RegistryStore store(nested);
  RegistryKey key;
  ASSERT_TRUE(IsOk(store.CreateKey(kKey, key)));
  EXPECT_TRUE(std::filesystem::exists(nested));
}

TEST_F(RegistryStoreTest, ValuesKeepTypeAndExactBytes) {
  const std::array<std::uint8_t, 4> raw = {0x00, 0x00, 0xC0, 0x7F};
  // A negative DWORD, a text value and a zero-length binary check that sign, terminator and empty
  // data all survive the round trip.
  const RegValue values[] = {
      RegValue::Binary("OperatingTime", raw.data(), raw.size()),
      RegValue::Dword("CoilCount", -2),
      RegValue::Text("Path", "/srv/coils/"),
      RegValue::Binary("Empty", nullptr, 0),
  };
  {
    // The writer is destroyed before the reader opens, so the values must have reached the file
    // itself.
    RegistryStore writer(path);
    ASSERT_TRUE(IsOk(writer.WriteGroup(kKey, values)));
  }
  RegistryStore reader(path);
  RegistryKey key;
  ASSERT_TRUE(Opens(reader, kKey, key));
  for (const RegValue& expected : values) {
    SCOPED_TRACE(expected.name);
    std::array<std::uint8_t, 64> buffer{};
    const QueryResult result = Read(key, expected.name, buffer.data(), buffer.size());
    ASSERT_EQ(result.status, QueryStatus::Read);
    EXPECT_EQ(result.type, expected.type);
    // Checks the size first, so the comparison below never reads past result.size.
    ASSERT_EQ(result.size, expected.data.size());
    EXPECT_EQ(std::vector<std::uint8_t>(buffer.begin(), buffer.begin() + result.size),
              expected.data);
  }
  std::array<std::uint8_t, 4> dword{};
  Read(key, "CoilCount", dword.data(), dword.size());
  // -2 as a 32-bit DWORD is 0xFFFFFFFE, and its bytes come back low byte first.
  EXPECT_EQ(dword, (std::array<std::uint8_t, 4>{0xFE, 0xFF, 0xFF, 0xFF}));
  std::array<std::uint8_t, 13> text{};
  Read(key, "Path", text.data(), text.size());
  // "/srv/coils/" is 11 characters. Text stores a terminating zero, so 12 bytes arrive in the
  // 13-byte buffer.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(text.data()), 12),
            std::string("/srv/coils/\0", 12));
}

TEST_F(RegistryStoreTest, QueryLeavesBufferAloneWhenMissingOrTooLarge) {
  RegistryStore store(path);
  RegistryKey key;
  ASSERT_TRUE(IsOk(store.CreateKey(kKey, key)));
  ASSERT_TRUE(IsOk(key.Set("Big", REG_BINARY, "12345", 5)));

  std::array<char, 4> buffer = {'x', 'x', 'x', 'x'};
  QueryResult result = Read(key, "Big", buffer.data(), buffer.size());
  // TooLarge still gives the size 5 and the type, so a caller can size a buffer and query again.
  EXPECT_EQ(result.status, QueryStatus::TooLarge);
  EXPECT_EQ(result.size, 5u);
  EXPECT_EQ(result.type, REG_BINARY);
  EXPECT_EQ(std::string(buffer.data(), 4), "xxxx");

  result = Read(key, "Absent", buffer.data(), buffer.size());
  EXPECT_EQ(result.status, QueryStatus::Missing);
  EXPECT_EQ(std::string(buffer.data(), 4), "xxxx");

  // The type is the caller's business on reading: a text read into a four-byte slot works.
  ASSERT_TRUE(IsOk(key.Set(RegValue::Text("Short", "abc"))));
  // "abc" plus its terminator is exactly 4 bytes, so a value as large as the limit still fits.
  result = Read(key, "Short", buffer.data(), buffer.size());
  EXPECT_EQ(result.status, QueryStatus::Read);
  EXPECT_EQ(result.type, REG_SZ);
}

TEST_F(RegistryStoreTest, OverwriteChangesTypeAndKeepsListingOrder) {
  RegistryStore store(path);
  RegistryKey key;
  ASSERT_TRUE(IsOk(store.CreateKey(kKey, key)));
  ASSERT_TRUE(IsOk(key.Set(RegValue::Dword("First", 1))));
  ASSERT_TRUE(IsOk(key.Set(RegValue::Dword("Second", 2))));
  // Value names also compare without case. The listing below shows "First" keeps its spelling and
  // place but takes the new type and data.
  ASSERT_TRUE(IsOk(key.Set(RegValue::Text("first", "one"))));  // same value, other case

  std::vector<RegValue> listed;
  ASSERT_TRUE(IsOk(key.Enumerate(listed)));
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0].name, "First");
  EXPECT_EQ(listed[0].type, REG_SZ);
  // Text data keeps its zero terminator.
  EXPECT_EQ(listed[0].data, (std::vector<std::uint8_t>{'o', 'n', 'e', 0}));
  EXPECT_EQ(listed[1].name, "Second");
}

TEST_F(RegistryStoreTest, TwoStoresShareOneFile) {
  // The value set through tool's key after station_key was opened is seen by a read through
  // station_key.
  RegistryStore station(path), tool(path);
  RegistryKey station_key, tool_key;
  ASSERT_TRUE(IsOk(station.CreateKey(kKey, station_key)));
  ASSERT_TRUE(Opens(tool, kKey, tool_key));
  ASSERT_TRUE(IsOk(tool_key.Set(RegValue::Dword("CoilCount", 7))));
  std::int32_t count = 0;
  ASSERT_TRUE(Read(station_key, "CoilCount", &count, sizeof count).Read());
  EXPECT_EQ(count, 7);
}

TEST_F(RegistryStoreTest, FailedGroupWritesNothing) {
  RegistryStore store(path);
  const RegValue before[] = {RegValue::Dword("CoilCount", 1), RegValue::Dword("TotalCoilCount", 1)};
  ASSERT_TRUE(IsOk(store.WriteGroup(kKey, before)));

  // The database refuses the nameless third value after the first two were written.
  const RegValue after[] = {RegValue::Dword("CoilCount", 2), RegValue::Dword("TotalCoilCount", 2),
                            RegValue::Dword("", 2)};
  // The empty name makes the third value fail. The reads below show CoilCount and TotalCoilCount
  // still at 1, so the first two writes of the group were undone.
  const Status refused = store.WriteGroup(kKey, after);
  EXPECT_FALSE(refused);
  EXPECT_NE(refused.Reason().find(path), std::string::npos) << refused.Reason();

  // Nor does a failed group create its key.
  EXPECT_FALSE(store.WriteGroup("SOFTWARE\\New", std::span(after).subspan(2)));

  RegistryStore reader(path);
  RegistryKey key;
  ASSERT_TRUE(Opens(reader, kKey, key));
  std::int32_t count = 0, total = 0;
  ASSERT_TRUE(Read(key, "CoilCount", &count, 4).Read());
  ASSERT_TRUE(Read(key, "TotalCoilCount", &total, 4).Read());
  EXPECT_EQ(count, 1);
  EXPECT_EQ(total, 1);
  EXPECT_FALSE(Opens(reader, "SOFTWARE\\New", key));
}

// A store file that is not usable is reported with its path and reason and never rewritten.
struct DamageCase {
  const char* label;
  // Gets the path so it can build a real file there before returning its bytes.
  std::vector<std::uint8_t> (*make)(const std::string& path);
  const char* reason;
};

// Lets googletest name a parameter by its label instead of dumping raw bytes.
void PrintTo(const DamageCase& damage, std::ostream* out) {
  *out << damage.label;
}

std::vector<std::uint8_t> Garbage(const std::string&) {
  std::vector<std::uint8_t> bytes(3000);
  // Fills 3000 bytes from a simple formula, each truncated to 8 bits.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 37 + 11);
  return bytes;
}

std::vector<std::uint8_t> ForeignDatabase(const std::string& path) {
  sqlite3* db = nullptr;
  // Return codes are ignored. The result is a valid database whose only table is not the store's,
  // read back so the test can rewrite the same bytes.
  sqlite3_open(path.c_str(), &db);
  sqlite3_exec(db, "CREATE TABLE recipes(id INTEGER); INSERT INTO recipes VALUES(1);", nullptr,
               nullptr, nullptr);
  sqlite3_close(db);
  return ReadBytes(path);
}

std::vector<std::uint8_t> CorruptStore(const std::string& path) {
  {
    RegistryStore store(path);
    std::vector<RegValue> many;
    // 200 values of 300 bytes, about 60 000 bytes in all, so there is data on pages past the first
    // to damage.
    for (int i = 0; i < 200; ++i) {
      many.push_back(
          RegValue::Binary("Value" + std::to_string(i), std::string(300, 'v').data(), 300));
    }
    EXPECT_TRUE(IsOk(store.WriteGroup(kKey, many)));
  }
  // The store is destroyed at the end of the block above, so the bytes read here are what reached
  // the file.
  std::vector<std::uint8_t> bytes = ReadBytes(path);
  // Scribble over the pages behind the header page, leaving a valid header.
  for (std::size_t i = 4096 + 8; i < bytes.size(); i += 7) bytes[i] ^= 0x5A;
  return bytes;
}

class DamagedStoreTest : public RegistryStoreTest,
                         public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedStoreTest, IsReportedAndLeftUntouched) {
  const DamageCase& damage = GetParam();
  // Writes the bytes even when make already left a file, so each case starts from exactly
  // `original`.
  const std::vector<std::uint8_t> original = damage.make(path);
  WriteBytes(path, original);

  RegistryStore store(path);
  RegistryKey key;
  const Status opened = store.OpenKey(kKey, key);
  EXPECT_FALSE(opened);
  EXPECT_FALSE(key.IsOpen());
  EXPECT_NE(opened.Reason().find(path), std::string::npos) << opened.Reason();
  EXPECT_NE(opened.Reason().find(damage.reason), std::string::npos) << opened.Reason();

  // Neither CreateKey nor WriteGroup may repair or replace the file. The final comparison shows
  // that not one byte changed.
  EXPECT_FALSE(store.CreateKey(kKey, key));
  const RegValue value = RegValue::Dword("CoilCount", 1);
  const Status written = store.WriteGroup(kKey, std::span(&value, 1));
  EXPECT_FALSE(written);
  EXPECT_NE(written.Reason().find(damage.reason), std::string::npos) << written.Reason();
  EXPECT_EQ(ReadBytes(path), original);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, DamagedStoreTest,
    ::testing::Values(DamageCase{"Garbage", Garbage, "not a database"},
                      DamageCase{"Foreign", ForeignDatabase, "some other program"},
                      DamageCase{"Corrupt", CorruptStore, "damaged"}),
    [](const auto& param_info) { return std::string(param_info.param.label); });

TEST(RegistryPathTest, EnvironmentNamesTheFile) {
  const char* saved = std::getenv("WINDREL_REGISTRY");
  const std::string restore = saved ? saved : "";
  ::setenv("WINDREL_REGISTRY", "/tmp/elsewhere/reg.db", 1);
  EXPECT_EQ(RegistryStore::DefaultPath(), "/tmp/elsewhere/reg.db");
  ::unsetenv("WINDREL_REGISTRY");
  const std::string fallback = RegistryStore::DefaultPath();
  // Without the variable, the path is either the system location or another folder ending in
  // krm-windrel/registry.db.
  EXPECT_TRUE(fallback == "/var/lib/krm-windrel/registry.db" ||
              fallback.ends_with("/krm-windrel/registry.db"))
      << fallback;
  if (saved) ::setenv("WINDREL_REGISTRY", restore.c_str(), 1);
}

}  // namespace
}  // namespace windrel
