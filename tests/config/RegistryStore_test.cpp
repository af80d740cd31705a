#include "RegistryStore.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <array>
#include <cstring>
#include <filesystem>

#include "TempDir.h"

namespace windrel {
namespace {

using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

constexpr const char* kKey = "SOFTWARE\\Korvane Mfg\\Data";

class RegistryStoreTest : public ::testing::Test {
 protected:
  TempDir dir;
  std::string path = dir.File("registry.db");
};

TEST_F(RegistryStoreTest, OpeningNeverCreatesKeyOrFile) {
  RegistryStore store(path);
  RegistryKey key;
  EXPECT_EQ(store.OpenKey(kKey, key), KeyStatus::Missing);
  EXPECT_FALSE(key.IsOpen());
  EXPECT_FALSE(std::filesystem::exists(path));

  ASSERT_TRUE(store.CreateKey("SOFTWARE\\Other", key)) << store.Error();
  EXPECT_EQ(store.OpenKey(kKey, key), KeyStatus::Missing);
  // Key names compare without regard to case, as the registry's do.
  EXPECT_EQ(store.OpenKey("software\\OTHER", key), KeyStatus::Opened);
}

TEST_F(RegistryStoreTest, EmptyFileHoldsNoKeysAndCanBeSetUp) {
  WriteBytes(path, {});
  RegistryStore store(path);
  RegistryKey key;
  EXPECT_EQ(store.OpenKey(kKey, key), KeyStatus::Missing) << store.Error();
  ASSERT_TRUE(store.CreateKey(kKey, key)) << store.Error();
  EXPECT_TRUE(key.Set(RegValue::Dword("CoilCount", 1))) << key.Error();
}

TEST_F(RegistryStoreTest, CreatesMissingFolders) {
  const std::string nested = dir.File("a/b/registry.db");
  RegistryStore store(nested);
  RegistryKey key;
  ASSERT_TRUE(store.CreateKey(kKey, key)) << store.Error();
  EXPECT_TRUE(std::filesystem::exists(nested));
}

TEST_F(RegistryStoreTest, ValuesKeepTypeAndExactBytes) {
  const std::array<std::uint8_t, 4> raw = {0x00, 0x00, 0xC0, 0x7F};
  const RegValue values[] = {
      RegValue::Binary("OperatingTime", raw.data(), raw.size()),
      RegValue::Dword("CoilCount", -2),
      RegValue::Text("Path", "/srv/coils/"),
      RegValue::Binary("Empty", nullptr, 0),
  };
  {
    RegistryStore writer(path);
    ASSERT_TRUE(writer.WriteGroup(kKey, values)) << writer.Error();
  }
  RegistryStore reader(path);
  RegistryKey key;
  ASSERT_EQ(reader.OpenKey(kKey, key), KeyStatus::Opened) << reader.Error();
  for (const RegValue& expected : values) {
    SCOPED_TRACE(expected.name);
    std::array<std::uint8_t, 64> buffer{};
    const QueryResult result = key.Query(expected.name, buffer.data(), buffer.size());
    ASSERT_EQ(result.status, QueryStatus::Read);
    EXPECT_EQ(result.type, expected.type);
    ASSERT_EQ(result.size, expected.data.size());
    EXPECT_EQ(std::vector<std::uint8_t>(buffer.begin(), buffer.begin() + result.size),
              expected.data);
  }
  std::array<std::uint8_t, 4> dword{};
  key.Query("CoilCount", dword.data(), dword.size());
  EXPECT_EQ(dword, (std::array<std::uint8_t, 4>{0xFE, 0xFF, 0xFF, 0xFF}));
  std::array<std::uint8_t, 13> text{};
  key.Query("Path", text.data(), text.size());
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(text.data()), 12),
            std::string("/srv/coils/\0", 12));
}

TEST_F(RegistryStoreTest, QueryLeavesBufferAloneWhenMissingOrTooLarge) {
  RegistryStore store(path);
  RegistryKey key;
  ASSERT_TRUE(store.CreateKey(kKey, key));
  ASSERT_TRUE(key.Set("Big", REG_BINARY, "12345", 5)) << key.Error();

  std::array<char, 4> buffer = {'x', 'x', 'x', 'x'};
  QueryResult result = key.Query("Big", buffer.data(), buffer.size());
  EXPECT_EQ(result.status, QueryStatus::TooLarge);
  EXPECT_EQ(result.size, 5u);
  EXPECT_EQ(result.type, REG_BINARY);
  EXPECT_EQ(std::string(buffer.data(), 4), "xxxx");

  result = key.Query("Absent", buffer.data(), buffer.size());
  EXPECT_EQ(result.status, QueryStatus::Missing);
  EXPECT_EQ(std::string(buffer.data(), 4), "xxxx");

  // The type is the caller's business on reading: a text read into a four-byte slot works.
  ASSERT_TRUE(key.Set(RegValue::Text("Short", "abc")));
  result = key.Query("Short", buffer.data(), buffer.size());
  EXPECT_EQ(result.status, QueryStatus::Read);
  EXPECT_EQ(result.type, REG_SZ);
}

TEST_F(RegistryStoreTest, OverwriteChangesTypeAndKeepsListingOrder) {
  RegistryStore store(path);
  RegistryKey key;
  ASSERT_TRUE(store.CreateKey(kKey, key));
  ASSERT_TRUE(key.Set(RegValue::Dword("First", 1)));
  ASSERT_TRUE(key.Set(RegValue::Dword("Second", 2)));
  ASSERT_TRUE(key.Set(RegValue::Text("first", "one")));  // same value, other case

  std::vector<RegValue> listed;
  ASSERT_TRUE(key.Enumerate(listed)) << key.Error();
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0].name, "First");
  EXPECT_EQ(listed[0].type, REG_SZ);
  EXPECT_EQ(listed[0].data, (std::vector<std::uint8_t>{'o', 'n', 'e', 0}));
  EXPECT_EQ(listed[1].name, "Second");
}

TEST_F(RegistryStoreTest, TwoStoresShareOneFile) {
  RegistryStore station(path), tool(path);
  RegistryKey station_key, tool_key;
  ASSERT_TRUE(station.CreateKey(kKey, station_key));
  ASSERT_EQ(tool.OpenKey(kKey, tool_key), KeyStatus::Opened) << tool.Error();
  ASSERT_TRUE(tool_key.Set(RegValue::Dword("CoilCount", 7)));
  std::int32_t count = 0;
  ASSERT_TRUE(station_key.Query("CoilCount", &count, sizeof count).Ok());
  EXPECT_EQ(count, 7);
}

TEST_F(RegistryStoreTest, FailedGroupWritesNothing) {
  RegistryStore store(path);
  const RegValue before[] = {RegValue::Dword("CoilCount", 1), RegValue::Dword("TotalCoilCount", 1)};
  ASSERT_TRUE(store.WriteGroup(kKey, before));

  // The database refuses the nameless third value after the first two were written.
  const RegValue after[] = {RegValue::Dword("CoilCount", 2), RegValue::Dword("TotalCoilCount", 2),
                            RegValue::Dword("", 2)};
  EXPECT_FALSE(store.WriteGroup(kKey, after));
  EXPECT_NE(store.Error().find(path), std::string::npos) << store.Error();

  // Nor does a failed group create its key.
  EXPECT_FALSE(store.WriteGroup("SOFTWARE\\New", std::span(after).subspan(2)));

  RegistryStore reader(path);
  RegistryKey key;
  ASSERT_EQ(reader.OpenKey(kKey, key), KeyStatus::Opened);
  std::int32_t count = 0, total = 0;
  ASSERT_TRUE(key.Query("CoilCount", &count, 4).Ok());
  ASSERT_TRUE(key.Query("TotalCoilCount", &total, 4).Ok());
  EXPECT_EQ(count, 1);
  EXPECT_EQ(total, 1);
  EXPECT_EQ(reader.OpenKey("SOFTWARE\\New", key), KeyStatus::Missing);
}

// A store file that is not usable is reported with its path and reason and never rewritten.
struct DamageCase {
  const char* label;
  std::vector<std::uint8_t> (*make)(const std::string& path);
  const char* reason;
};

void PrintTo(const DamageCase& damage, std::ostream* out) {
  *out << damage.label;
}

std::vector<std::uint8_t> Garbage(const std::string&) {
  std::vector<std::uint8_t> bytes(3000);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 37 + 11);
  return bytes;
}

std::vector<std::uint8_t> ForeignDatabase(const std::string& path) {
  sqlite3* db = nullptr;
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
    for (int i = 0; i < 200; ++i) {
      many.push_back(
          RegValue::Binary("Value" + std::to_string(i), std::string(300, 'v').data(), 300));
    }
    EXPECT_TRUE(store.WriteGroup(kKey, many));
  }
  std::vector<std::uint8_t> bytes = ReadBytes(path);
  // Scribble over the pages behind the header page, leaving a valid header.
  for (std::size_t i = 4096 + 8; i < bytes.size(); i += 7) bytes[i] ^= 0x5A;
  return bytes;
}

class DamagedStoreTest : public RegistryStoreTest,
                         public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedStoreTest, IsReportedAndLeftUntouched) {
  const DamageCase& damage = GetParam();
  const std::vector<std::uint8_t> original = damage.make(path);
  WriteBytes(path, original);

  RegistryStore store(path);
  RegistryKey key;
  EXPECT_EQ(store.OpenKey(kKey, key), KeyStatus::Failed);
  EXPECT_NE(store.Error().find(path), std::string::npos) << store.Error();
  EXPECT_NE(store.Error().find(damage.reason), std::string::npos) << store.Error();

  EXPECT_FALSE(store.CreateKey(kKey, key));
  const RegValue value = RegValue::Dword("CoilCount", 1);
  EXPECT_FALSE(store.WriteGroup(kKey, std::span(&value, 1)));
  EXPECT_NE(store.Error().find(damage.reason), std::string::npos) << store.Error();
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
  EXPECT_TRUE(fallback == "/var/lib/krm-windrel/registry.db" ||
              fallback.ends_with("/krm-windrel/registry.db"))
      << fallback;
  if (saved) ::setenv("WINDREL_REGISTRY", restore.c_str(), 1);
}

}  // namespace
}  // namespace windrel
