// Shared by the tests of the drive functions: a station's associations, a scripted drive behind
// them, an operator who reads messages, and the debug log captured in a temporary folder.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "CoilRecipe.h"
#include "ControlData.h"
#include "CycleState.h"
#include "DebugCheck.h"
#include "DriveAccess.h"
#include "MessageSink.h"
#include "PlusText.h"
#include "ScriptedDriveLink.h"
#include "TempDir.h"

namespace windrel::testing {

// Parameters of the associations below, by role.
inline constexpr const char* kPolled[5] = {"02.01", "02.02", "02.03", "02.04", "02.05"};
inline constexpr const char* kCycleStart = "02.06";
inline constexpr const char* kCycleStop = "02.07";
inline constexpr const char* kCycleResume = "02.08";
inline constexpr const char* kMode = "02.11";
inline constexpr const char* kLayers = "02.12";
inline constexpr const char* kHome = "02.13";
inline constexpr const char* kTensionStart = "05.10";
inline constexpr const char* kTensionEnd = "05.12";
inline constexpr const char* kDirection = "02.15";
inline constexpr const char* kRows = "02.16";
inline constexpr const char* kDataReady = "02.17";
inline constexpr const char* kHomeCommand = "02.18";
inline constexpr const char* kMinPos = "03.01";
inline constexpr const char* kMaxPos = "03.02";
inline constexpr const char* kPulse = "03.03";
inline constexpr const char* kError = "03.04";
inline constexpr const char* kQueueStart = "06.01";
inline constexpr const char* kQueueEnd = "06.20";
inline constexpr const char* kCurrentRow = "06.30";
inline constexpr const char* kCoilComplete = "71.65";

inline ControlDataRecord TestAssociations() {
  const char* const addresses[] = {
      kPolled[0],   kPolled[1], kPolled[2], kPolled[3],   kPolled[4],  kCycleStart, kCycleStop,
      kCycleResume, "01.23",    "01.25",    kMode,        kLayers,     kHome,       kTensionStart,
      kDirection,   kRows,      kDataReady, kHomeCommand, "02.19",     "02.20",     kMinPos,
      kMaxPos,      kPulse,     kError,     kTensionEnd,  kQueueStart, kQueueEnd,   kCurrentRow};
  static_assert(std::size(addresses) == ASSOCIATION_COUNT);
  ControlDataRecord data{};
  for (std::size_t i = 0; i < std::size(addresses); ++i) data.SetRegister(i, addresses[i]);
  return data;
}

class RecordingSink : public MessageSink {
 public:
  void ShowMessage(const std::string& text) override { messages.push_back(text); }
  std::vector<std::string> messages;
};

// "parameter=value" writes.
inline std::string W(const std::string& parameter, const std::string& value) {
  return parameter + "=" + value;
}

// The five writes of a row into the slot that starts at `start` ("06.01").
inline std::vector<std::string> RowWrites(const std::string& start,
                                          const std::vector<std::string>& texts) {
  std::vector<std::string> writes;
  std::string address = start;
  for (const std::string& text : texts) {
    writes.push_back(W(address, text));
    // Within one menu in these tests: "06.01" -> "06.02".
    const int parameter = std::stoi(address.substr(3)) + 1;
    address = address.substr(0, 3) + (parameter < 10 ? "0" : "") + std::to_string(parameter);
  }
  return writes;
}

class DriveTest : public ::testing::Test {
 protected:
  ScriptedDriveLink link;
  ControlDataRecord associations = TestAssociations();
  RecordingSink sink;
  DriveAccess access{link, associations, sink};
  CoilRecipe recipe;
  CycleState state;
  PulseState pulse;

  // Rows told apart by their Position, 10 + r turns.
  void SetRows(int count) {
    recipe.NumRows = count;
    for (int r = 0; r < count; ++r) {
      recipe.RowData[r] = {10.0f + static_cast<float>(r), 0.015625f, 100.0f, 20.0f, 1.5f};
    }
  }
  // The five writes of row r (as SetRows made it) into queue slot r mod 4.
  static std::vector<std::string> RowInSlot(int r) {
    static const char* const kSlots[4] = {"06.01", "06.06", "06.11", "06.16"};
    return RowWrites(kSlots[r % 4], {Plus((10 + r) * 10), "+156", "+1000", "+200", "+1500"});
  }
  // The writes of several rows, in order.
  static std::vector<std::string> RowsInSlots(std::initializer_list<int> rows) {
    std::vector<std::string> writes;
    for (int r : rows) {
      for (std::string& w : RowInSlot(r)) writes.push_back(std::move(w));
    }
    return writes;
  }
};

// One event of the debug log.
struct LoggedEvent {
  int number = 0;
  bool succeeded = false;
  std::string code;
  int result = 0;
};

// Switches the process's debug log on for one test, in a temporary folder, with an owner that
// only counts quit requests. The log ends the process at a third failure: keep to two.
class DebugLogCapture : public DebugLogOwner {
 public:
  DebugLogCapture() : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir_.Path());
    TheDebugLog().Reset();
    DebugLogSetState(1);
    DebugLogOpen("DORAZE", this, 1);
  }
  ~DebugLogCapture() override {
    TheDebugLog().Reset();
    std::filesystem::current_path(previous_);
  }
  void ShowMessageBox(const std::string&, const std::string&) override {}
  void PostQuitRequest() override { ++quitRequests; }

  std::vector<LoggedEvent> Events() const {
    const std::string log = ReadText(dir_.Path() / "DORAZE_DebugLog.html");
    std::vector<LoggedEvent> events;
    const std::string marker = "<B>Event ";
    for (auto at = log.find(marker); at != std::string::npos; at = log.find(marker, at + 1)) {
      LoggedEvent event;
      std::size_t end = 0;
      event.number = std::stoi(log.substr(at + marker.size()), &end);
      event.succeeded = log.compare(at + marker.size() + end, 9, " Succeded") == 0;
      event.code = Small(log, log.find("CODE:", at));
      event.result = std::stoi(Small(log, log.find("RESULT:", at)));
      events.push_back(event);
    }
    return events;
  }
  std::vector<std::string> Codes() const {
    std::vector<std::string> codes;
    for (const LoggedEvent& e : Events()) codes.push_back(e.code);
    return codes;
  }

  int quitRequests = 0;

 private:
  static std::string Small(const std::string& log, std::size_t from) {
    const std::size_t open = log.find("<small>", from) + 7;
    return log.substr(open, log.find("</small>", open) - open);
  }

  TempDir dir_;
  std::filesystem::path previous_;
};

}  // namespace windrel::testing
