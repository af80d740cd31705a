// The counters saved off the window's thread: what was handed over last is what the store
// holds once the saver is flushed or gone, and a store that cannot be written says why.
#include "HistorySaver.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "RegistryStore.h"
#include "TempDir.h"

namespace windrel::testing {
namespace {

History Counters(int coils, int total) {
  History h;
  h.CoilCount = coils;
  h.TotalCoilCount = total;
  h.OperatingTime = 1000u + static_cast<unsigned>(total);
  return h;
}

TEST(HistorySaver, TheLastCopyHandedOverIsWhatTheStoreHolds) {
  TempDir dir;
  const std::string path = dir.File("registry.db");
  std::vector<std::string> failures;
  {
    HistorySaver saver(path, [&](const std::string& reason) { failures.push_back(reason); });
    for (int coil = 1; coil <= 50; ++coil) saver.Save(Counters(coil, 100 + coil));
    saver.Flush();
    RegistryStore store(path);
    History stored;
    ASSERT_TRUE(LoadHistory(stored, store).IsOk());
    EXPECT_EQ(stored.CoilCount, 50);
    EXPECT_EQ(stored.TotalCoilCount, 150);
    EXPECT_EQ(stored.OperatingTime, 1150u);

    // Handed over just before the saver goes: written all the same.
    saver.Save(Counters(51, 151));
  }
  RegistryStore store(path);
  History stored;
  ASSERT_TRUE(LoadHistory(stored, store).IsOk());
  EXPECT_EQ(stored.TotalCoilCount, 151);
  EXPECT_TRUE(failures.empty());
}

TEST(HistorySaver, AStoreThatCannotBeWrittenIsReported) {
  TempDir dir;
  // A folder where the store's file should be.
  const std::string path = dir.Folder() + "a-folder";
  std::filesystem::create_directories(path);
  std::mutex mutex;
  std::vector<std::string> failures;
  HistorySaver saver(path, [&](const std::string& reason) {
    std::lock_guard lock(mutex);
    failures.push_back(reason);
  });
  saver.Save(Counters(1, 1));
  saver.Flush();
  std::lock_guard lock(mutex);
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_NE(failures[0].find(path), std::string::npos) << failures[0];
}

}  // namespace
}  // namespace windrel::testing
