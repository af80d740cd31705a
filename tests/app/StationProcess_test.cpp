// The windrel program as a process: one copy per session, and a stop signal that still runs the
// shutdown steps. Runs on the offscreen platform with a store of its own.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <thread>

#include "ChildProcess.h"
#include "ControlData.h"
#include "DebugLogFormat.h"
#include "DriveSimulator.h"
#include "JournalReader.h"
#include "MosquittoBroker.h"
#include "RegistryStore.h"
#include "SystemSetup.h"
#include "TempDir.h"
#include "TestMqttClient.h"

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
  // `more` sets what a test needs beyond that.
  void SaveSettings(int debugState, bool drive = false,
                    const std::function<void(windrel::SystemSetup&)>& more = {}) {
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
    if (more) more(setup);
    ASSERT_EQ(setup.SaveSettings(), 1) << setup.LastError();
  }

  // Starts the program with its journal at `journal`.
  static bool StartWithJournal(ChildProcess& station, const std::string& journal,
                               std::string& error) {
    ::setenv("WINDREL_JOURNAL", journal.c_str(), 1);
    const bool started = station.Start({WindrelPath()}, &error);
    ::unsetenv("WINDREL_JOURNAL");
    return started;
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
  ChildProcess station;
  std::string error;
  const bool started = StartWithJournal(station, path, error);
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

// Waits until a message on `topic` whose payload holds `text` arrived; what arrived on `topic`.
std::vector<std::string> WaitForPayload(const windrel::plant::testing::TestMqttClient& client,
                                        const std::string& topic, const std::string& text) {
  const auto deadline = std::chrono::steady_clock::now() + windrel::plant::testing::MQTT_PATIENCE;
  std::vector<std::string> payloads;
  while (std::chrono::steady_clock::now() < deadline) {
    payloads.clear();
    bool found = false;
    for (const auto& message : client.Messages()) {
      if (message.topic != topic) continue;
      payloads.push_back(message.payload);
      found = found || message.payload.find(text) != std::string::npos;
    }
    if (found) return payloads;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ADD_FAILURE() << "nothing on " << topic << " holds " << text;
  return payloads;
}

// The plant link of a running station: present on the plant's broker, its state kept there, its
// journal's events forwarded, and absent once it stops.
TEST_F(StationProcess, ThePlantSeesTheStationsPresenceStateAndEvents) {
  namespace plant_testing = windrel::plant::testing;
  if (!plant_testing::MosquittoInstalled()) GTEST_SKIP() << plant_testing::MOSQUITTO_MISSING;
  plant_testing::MosquittoBroker broker;
  SaveSettings(0, false, [&broker](windrel::SystemSetup& setup) {
    std::snprintf(setup.PlantBroker, sizeof setup.PlantBroker, "%s", broker.Url().c_str());
    std::snprintf(setup.PlantStationId, sizeof setup.PlantStationId, "%s", "line-7");
  });
  plant_testing::TestMqttClient plant(broker.Port(), "plant-overview");
  plant.Subscribe("windrel/line-7/#");
  const std::string path = dir.File("production.db");
  ChildProcess station;
  std::string error;
  const bool started = StartWithJournal(station, path, error);
  ASSERT_TRUE(started) << error;

  WaitForPayload(plant, "windrel/line-7/status", "online");
  const auto states = WaitForPayload(plant, "windrel/line-7/state", "\"cycle\":\"idle\"");
  ASSERT_FALSE(states.empty());
  EXPECT_NE(states.back().find("\"station\":\"line-7\""), std::string::npos) << states.back();
  EXPECT_NE(states.back().find("\"mode\""), std::string::npos) << states.back();
  WaitForPayload(plant, "windrel/line-7/event", "Station started");

  EXPECT_EQ(station.Stop(SIGTERM), 0);
  const auto presence = WaitForPayload(plant, "windrel/line-7/status", "offline");
  ASSERT_FALSE(presence.empty());
  EXPECT_EQ(presence.back(), "offline");

  // The close was journaled after the link stopped: the next start sends it.
  ChildProcess again;
  const bool restarted = StartWithJournal(again, path, error);
  ASSERT_TRUE(restarted) << error;
  const auto events = WaitForPayload(plant, "windrel/line-7/event", "Station closed");
  EXPECT_EQ(again.Stop(SIGTERM), 0);
  std::size_t startedSeen = 0;
  for (const std::string& event : events) {
    if (event.find("Station started") != std::string::npos) ++startedSeen;
  }
  EXPECT_GE(startedSeen, 1u);
}

}  // namespace
