// The windrel program as a process: one copy per session, and a stop signal that still runs the
// shutdown steps. Runs on the offscreen platform with a store of its own.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "ChildProcess.h"
#include "ControlData.h"
#include "DebugLogFormat.h"
#include "DriveSimulator.h"
#include "JournalReader.h"
#include "RegistryStore.h"
#include "SystemSetup.h"
#include "TempDir.h"

namespace {

using windrel::testing::ChildProcess;
using windrel::testing::TempDir;

std::string WindrelPath() {
  return std::string(WINDREL_BINARY_DIR) + "/app/windrel";
}

// A station with settings, no port, and the session's runtime folder in `dir`.
class StationProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    ::chmod(dir.Path().c_str(), 0700);
    ::setenv("WINDREL_REGISTRY", dir.File("registry.db").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", dir.Path().c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("WINDREL_VIEWER", "/bin/true", 1);
    for (int n = 1; n <= 4; ++n) {
      ::setenv(("WINDREL_COM" + std::to_string(n)).c_str(), dir.File("no-port").c_str(), 1);
    }
  }

  // `drive`: COM1 leads to a drive that answers every parameter, at the associations' addresses.
  void SaveSettings(int debugState, bool drive = false) {
    windrel::RegistryStore store(dir.File("registry.db"));
    windrel::SystemSetup setup(&store);
    setup.TraverseMaxPos = 12.5f;
    setup.MaxNumCoils = 8;
    setup.MaxTension = 100;
    setup.ComPortSetting = drive ? 1 : 5;
    setup.DebugState = debugState;
    ASSERT_TRUE(setup.SetSaveCoilPath(dir.Folder()));
    windrel::SetDefaultNames(setup.ControlData);
    if (drive) {
      // Associations of 21 parameters from 02.01 on, the tension list 03.01..03.08 and the
      // row queue 04.01..04.20.
      for (std::size_t i = 0; i < windrel::ASSOCIATION_COUNT; ++i) {
        setup.ControlData.SetRegister(
            i, "02." + std::string(i + 1 < 10 ? "0" : "") + std::to_string(i + 1));
      }
      setup.ControlData.SetRegister(13, "03.01");
      setup.ControlData.SetRegister(24, "03.08");
      setup.ControlData.SetRegister(25, "04.01");
      setup.ControlData.SetRegister(26, "04.20");
    }
    ASSERT_EQ(setup.SaveSettings(), 1) << setup.LastError();
  }

  // The first copy is up once its single-instance socket is there.
  bool WaitForSocket() const {
    const auto deadline = std::chrono::steady_clock::now() + windrel::testing::CHILD_PATIENCE;
    while (std::chrono::steady_clock::now() < deadline) {
      if (std::filesystem::exists(dir.File("KRM Windrel"))) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

  TempDir dir;
};

TEST_F(StationProcess, ASecondCopyRaisesTheFirstAndEnds) {
  SaveSettings(0);
  ChildProcess first;
  std::string error;
  ASSERT_TRUE(first.Start({WindrelPath()}, &error)) << error;
  ASSERT_TRUE(WaitForSocket());

  const windrel::testing::RunResult second = windrel::testing::RunToEnd({WindrelPath()});
  EXPECT_EQ(second.exitCode, 0) << second.err;
  EXPECT_TRUE(first.Running());
  EXPECT_EQ(first.Stop(SIGTERM), 0);
}

// With debugging on, every drive exchange must succeed, or the first failed one ends the run
// by itself: the station talks to a drive that answers.
TEST_F(StationProcess, AStopSignalStillFinishesTheDebugLog) {
  windrel::sim::SimulatorOptions options;
  options.pacing = false;
  options.linkPath = dir.File("drive");
  windrel::sim::DriveSimulator drive(options);
  std::string driveError;
  ASSERT_TRUE(drive.Start(&driveError)) << driveError;
  ::setenv("WINDREL_COM1", options.linkPath.c_str(), 1);
  SaveSettings(1, true);
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(dir.Path());  // the log is written in the working folder
  ChildProcess station;
  std::string error;
  const bool started = station.Start({WindrelPath()}, &error);
  std::filesystem::current_path(before);
  ASSERT_TRUE(started) << error;
  ASSERT_TRUE(WaitForSocket());

  EXPECT_EQ(station.Stop(SIGTERM), 0);
  const std::string log = windrel::testing::ReadText(dir.File("DORAZE_DebugLog.html"));
  ASSERT_FALSE(log.empty());
  EXPECT_TRUE(log.ends_with(windrel::DebugLogTail()));
  EXPECT_NE(log.find("KillTimer(DRIVE_TIMER_ID)"), std::string::npos);
  EXPECT_NE(log.find("RS232.CloseCom()"), std::string::npos);
}

// The station keeps its journal where WINDREL_JOURNAL says, from its start to its close.
TEST_F(StationProcess, TheJournalHoldsTheStationsStartAndClose) {
  SaveSettings(0);
  const std::string path = dir.File("production.db");
  ::setenv("WINDREL_JOURNAL", path.c_str(), 1);
  ChildProcess station;
  std::string error;
  const bool started = station.Start({WindrelPath()}, &error);
  ::unsetenv("WINDREL_JOURNAL");
  ASSERT_TRUE(started) << error;
  ASSERT_TRUE(WaitForSocket());
  EXPECT_EQ(station.Stop(SIGTERM), 0);
  EXPECT_FALSE(std::filesystem::exists(dir.File("journal.db")));

  windrel::journal::JournalReader reader;
  const windrel::Status opened = reader.Open(path);
  ASSERT_TRUE(opened) << opened.Reason();
  windrel::journal::EventFilter stationEvents;
  stationEvents.kind = windrel::journal::EventKind::Station;
  std::vector<windrel::journal::EventRecord> events;
  ASSERT_TRUE(reader.Events(stationEvents, 0, 10, events));
  std::vector<std::string> texts;
  for (auto each = events.rbegin(); each != events.rend(); ++each) texts.push_back(each->text);
  EXPECT_EQ(texts, (std::vector<std::string>{"Station started", "Station closed"}));
}

}  // namespace
