/*
 * Tests how a winding station keeps its coil counters and operating time in a file-backed registry
 * store, through the free functions SaveHistory, LoadHistory, CoilCompleted, ResetCoilCount and
 * CoilStarted. Every test except the last uses a fixture that gives the store a path inside its
 * own temporary directory. The tests check that the counters survive a reopen of the store and
 * that each change is written at once. They check that missing stores, keys and values leave
 * members untouched, and that oversized values or damaged files are reported without harm. The
 * last test checks that a default History starts at zero and at local midnight.
 */
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "HistoryTestSupport.h"
#include "ProductionHistory.h"
#include "RegistryStore.h"
#include "StatusAssert.h"
#include "TempDir.h"

namespace windrel::testing {
namespace {

// Each test gets its own fixture object and so its own dir_, so every test starts with no store
// file at StorePath().
class HistoryStoreTest : public ::testing::Test {
 protected:
  std::string StorePath() const { return dir_.File("registry.db"); }

  // A history whose every member differs from the constructor's values.
  static History Sample() {
    // A default History has zero counts and today's local midnight, as the last test checks.
    // Sample differs in all three members, so a member that was never saved or loaded shows up.
    History history;
    history.CoilCount = 7;
    history.TotalCoilCount = 1234;
    history.OperatingTime = 0xFEDCBA98u;  // past 2038
    return history;
  }

  // Compares member by member, so a failure names the field that differs instead of the whole
  // struct.
  static void ExpectSame(const History& actual, const History& expected) {
    EXPECT_EQ(actual.CoilCount, expected.CoilCount);
    EXPECT_EQ(actual.TotalCoilCount, expected.TotalCoilCount);
    EXPECT_EQ(actual.OperatingTime, expected.OperatingTime);
  }

  TempDir dir_;
};

TEST_F(HistoryStoreTest, SavedFiguresLoadBack) {
  RegistryStore store(StorePath());
  ASSERT_TRUE(IsOk(SaveHistory(Sample(), store)));

  // A second store object on the same path reads only what reached the file, not anything the
  // first object still holds.
  RegistryStore reopened(StorePath());
  History loaded;
  EXPECT_TRUE(IsOk(LoadHistory(loaded, reopened)));
  ExpectSame(loaded, Sample());
}

// The stored form is what earlier stations wrote and read: two 32-bit integers and four raw
// little-endian bytes.
TEST_F(HistoryStoreTest, StoredValuesHaveTheirTypesAndBytes) {
  RegistryStore store(StorePath());
  ASSERT_TRUE(SaveHistory(Sample(), store));

  RegistryKey key;
  ASSERT_TRUE(IsOk(store.OpenKey("SOFTWARE\\Korvane Mfg\\Data", key)));
  ASSERT_TRUE(key.IsOpen());
  struct Expected {
    const char* name;
    std::uint32_t type;
    std::array<std::uint8_t, 4> bytes;
  };
  const std::vector<Expected> values{
      {"CoilCount", REG_DWORD, {7, 0, 0, 0}},
      {"TotalCoilCount", REG_DWORD, {0xD2, 0x04, 0, 0}},
      {"OperatingTime", REG_BINARY, {0x98, 0xBA, 0xDC, 0xFE}},
  };
  for (const Expected& value : values) {
    SCOPED_TRACE(value.name);
    std::array<std::uint8_t, 8> bytes{};
    QueryResult result;
    ASSERT_TRUE(IsOk(key.Query(value.name, bytes.data(), bytes.size(), result)));
    ASSERT_TRUE(result.Read());
    EXPECT_EQ(result.type, value.type);
    // The size is checked before the bytes, because only the first four of the eight buffer bytes
    // are compared.
    ASSERT_EQ(result.size, 4u);
    EXPECT_TRUE(std::equal(value.bytes.begin(), value.bytes.end(), bytes.begin()));
  }
}

TEST_F(HistoryStoreTest, MissingStoreOrKeyKeepsTheMembers) {
  RegistryStore store(StorePath());
  History history = Sample();
  // With no file at the path, loading still succeeds, keeps every member and creates no file.
  const Status outcome = LoadHistory(history, store);
  EXPECT_TRUE(outcome) << outcome.Reason();
  ExpectSame(history, Sample());
  EXPECT_FALSE(std::filesystem::exists(StorePath())) << "loading must not create the store";

  // A store with other keys but not this one.
  ASSERT_TRUE(store.WriteGroup("SOFTWARE\\Korvane Mfg\\Settings",
                               std::vector<RegValue>{RegValue::Dword("DebugState", 1)}));
  EXPECT_TRUE(LoadHistory(history, store));
  ExpectSame(history, Sample());
}

TEST_F(HistoryStoreTest, MissingValuesKeepTheirMembers) {
  RegistryStore store(StorePath());
  // Only TotalCoilCount exists under the key, so that member becomes 99 and the other two keep
  // their Sample values.
  ASSERT_TRUE(store.WriteGroup("SOFTWARE\\Korvane Mfg\\Data",
                               std::vector<RegValue>{RegValue::Dword("TotalCoilCount", 99)}));
  History history = Sample();
  EXPECT_TRUE(LoadHistory(history, store));
  EXPECT_EQ(history.CoilCount, Sample().CoilCount);
  EXPECT_EQ(history.TotalCoilCount, 99);
  EXPECT_EQ(history.OperatingTime, Sample().OperatingTime);
}

TEST_F(HistoryStoreTest, OversizedValueIsReportedAndTheOthersStillLoad) {
  RegistryStore store(StorePath());
  const std::uint8_t eight[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  // OperatingTime is stored as 8 bytes, not the 4 the member takes. The load reports it by name,
  // still takes CoilCount = 3, and leaves OperatingTime as it was.
  ASSERT_TRUE(
      store.WriteGroup("SOFTWARE\\Korvane Mfg\\Data",
                       std::vector<RegValue>{RegValue::Binary("OperatingTime", eight, sizeof eight),
                                             RegValue::Dword("CoilCount", 3)}));
  History history = Sample();
  const Status outcome = LoadHistory(history, store);
  EXPECT_FALSE(outcome);
  EXPECT_NE(outcome.Reason().find("OperatingTime"), std::string::npos) << outcome.Reason();
  EXPECT_EQ(history.CoilCount, 3);
  EXPECT_EQ(history.OperatingTime, Sample().OperatingTime);
}

TEST_F(HistoryStoreTest, DamagedStoreIsReportedAndLeftAlone) {
  const std::string garbage = "this is not a registry store, it is a text file\n";
  // A plain text file sits where the store should be. Load and save must both fail and name the
  // path, and the save must not overwrite the file.
  std::ofstream(StorePath()) << garbage;
  RegistryStore store(StorePath());
  History history = Sample();

  const Status loaded = LoadHistory(history, store);
  EXPECT_FALSE(loaded);
  EXPECT_NE(loaded.Reason().find(StorePath()), std::string::npos) << loaded.Reason();
  ExpectSame(history, Sample());

  const Status saved = SaveHistory(history, store);
  EXPECT_FALSE(saved);
  EXPECT_NE(saved.Reason().find(StorePath()), std::string::npos) << saved.Reason();
  EXPECT_EQ(ReadText(StorePath()), garbage);
}

// Each change of a run is in the store at once: a fresh load (as after a power cut) sees it.
TEST_F(HistoryStoreTest, EveryChangeIsSavedAtOnce) {
  struct Step {
    const char* name;
    std::function<Status(History&, RegistryStore&)> change;
    std::int32_t coilCount;
    std::int32_t totalCoilCount;
    std::uint32_t operatingTime;
  };
  // CoilCompleted and ResetCoilCount leave OperatingTime alone. Only CoilStarted sets it, to the
  // time it is given.
  const std::uint32_t started = Sample().OperatingTime;
  // Traced from Sample's 7 and 1234: each completed coil adds one to both counts (8/1235, then
  // 9/1236), the reset zeroes only CoilCount, and the last coil gives 1/1237.
  const std::vector<Step> steps{
      {"coil completed", CoilCompleted, 8, 1235, started},
      {"another coil", CoilCompleted, 9, 1236, started},
      {"reset", ResetCoilCount, 0, 1236, started},
      {"run coil", [](History& h, RegistryStore& s) { return CoilStarted(h, s, kAfternoonUtc); }, 0,
       1236, static_cast<std::uint32_t>(kAfternoonUtc)},
      {"coil after reset", CoilCompleted, 1, 1237, static_cast<std::uint32_t>(kAfternoonUtc)},
  };

  RegistryStore store(StorePath());
  History history = Sample();
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    const Status outcome = step.change(history, store);
    ASSERT_TRUE(outcome) << outcome.Reason();

    // A new store object and a default History, so every expected value must come from the file
    // and not from memory.
    RegistryStore fresh(StorePath());
    History loaded;
    ASSERT_TRUE(LoadHistory(loaded, fresh));
    EXPECT_EQ(loaded.CoilCount, step.coilCount);
    EXPECT_EQ(loaded.TotalCoilCount, step.totalCoilCount);
    EXPECT_EQ(loaded.OperatingTime, step.operatingTime);
    // The in-memory history must also match what was stored.
    ExpectSame(history, loaded);
  }
}

TEST_F(HistoryStoreTest, FailedSaveIsReportedButTheCountStillGoesUp) {
  // The store's folder is a plain file, so nothing can be created there.
  const std::filesystem::path blocker = dir_.Path() / "blocker";
  std::ofstream(blocker) << "x";
  // The parent of the store path is a regular file, so the store file cannot be created under it.
  RegistryStore store((blocker / "registry.db").string());
  History history = Sample();
  const Status outcome = CoilCompleted(history, store);
  EXPECT_FALSE(outcome);
  EXPECT_FALSE(outcome.Reason().empty());
  // The counts still rise in memory from 7 and 1234, even though the save failed.
  EXPECT_EQ(history.CoilCount, 8);
  EXPECT_EQ(history.TotalCoilCount, 1235);
}

TEST_F(HistoryStoreTest, CountersWrapAtThirtyTwoBits) {
  RegistryStore store(StorePath());
  History history;
  // The expected results are those of 32-bit two's-complement wrapping: INT32_MAX + 1 gives
  // INT32_MIN, and -1 + 1 gives 0.
  history.CoilCount = INT32_MAX;
  history.TotalCoilCount = -1;
  ASSERT_TRUE(CoilCompleted(history, store));
  EXPECT_EQ(history.CoilCount, INT32_MIN);
  EXPECT_EQ(history.TotalCoilCount, 0);
}

TEST(HistoryConstructionTest, StartsAtZeroAndTodaysLocalMidnight) {
  // POSIX zone strings for offsets of 0, -5 and +9 hours from UTC, so local midnight falls at a
  // different UTC time in each.
  for (const char* zone : {"UTC0", "EST5", "JST-9"}) {
    SCOPED_TRACE(zone);
    ScopedTimeZone timeZone(zone);
    // The clock reads before and after construction bracket the moment whose local date the
    // constructor used.
    const std::time_t before = std::time(nullptr);
    const History history;
    const std::time_t after = std::time(nullptr);
    EXPECT_EQ(history.CoilCount, 0);
    EXPECT_EQ(history.TotalCoilCount, 0);
    const std::time_t midnight = history.OperatingTime;
    std::tm local{};
    // localtime_r converts in the zone set above. Midnight means 00:00:00 there, not in UTC.
    ASSERT_NE(localtime_r(&midnight, &local), nullptr);
    EXPECT_EQ(local.tm_hour, 0);
    EXPECT_EQ(local.tm_min, 0);
    EXPECT_EQ(local.tm_sec, 0);
    EXPECT_LE(midnight, after);
    EXPECT_GT(midnight, before - 25 * 60 * 60);  // a day may have 25 hours
  }
}

}  // namespace
}  // namespace windrel::testing
