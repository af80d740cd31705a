// The station's winding side on a paced simulator, as the controller benchmarks drive it: the
// benchmark's thread is the window's, the line runs at 19200 baud 7E1 with no reply delay, and
// every exchange the station makes is counted so that the trace is read only once complete.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "CDriveController.h"
#include "CSerialPort.h"
#include "CoilRecipe.h"
#include "DriveControllerLink.h"
#include "DriveSimulator.h"
#include "GridRows.h"
#include "ProductionHistory.h"
#include "RegistryStore.h"
#include "SystemSetup.h"
#include "WindingController.h"
#include "WindingProgram.h"

namespace windrel::bench {

// Shows nothing but the total coil count; messages and unsaved counters go to stderr.
class QuietView : public WindingView, public MessageSink {
 public:
  void ShowLiveField(LiveField, const std::string&) override {}
  void MoveTraverseSlider(int) override {}
  void ShowArrows(ArrowVisibility) override {}
  void SelectGridRow(int) override {}
  void ApplyButtons(std::span<const ButtonChange>) override {}
  bool ControlEnabled(std::string_view) const override { return true; }
  void ShowCounters(const std::string&, const std::string& total) override { totalCoils = total; }
  void ShowCoilStart(const std::string&) override {}
  void ShowMode(std::string_view, bool) override {}
  void ShowJogCounter(int, const std::string&) override {}
  void ShowStatus(const StatusTexts&) override {}
  void HistoryNotSaved(const std::string& reason) override;
  MessageSink& Messages() override { return *this; }
  // The benchmarks never hold a cycle, so nothing is asked.
  bool AskYesNo(const std::string&) override { return true; }
  void ShowMessage(const std::string& text) override;

  std::string totalCoils = "0";
  int messages = 0;
};

// The window's queue of what the workers post; the inline mode posts nothing.
class QueuedUi : public UiSink {
 public:
  void Post(Update update) override;
  void RunPending();

 private:
  std::mutex mutex_;
  std::deque<Update> queue_;
};

class CountingLink final : public DriveLink {
 public:
  explicit CountingLink(DriveLink& link) : link_(link) {}
  LinkResult Read(std::string_view a, std::string_view p, unsigned char* d, unsigned s) override;
  LinkResult Write(std::string_view a, std::string_view p, std::string_view v) override;
  void Flush() override { link_.Flush(); }
  std::atomic<std::size_t> exchanges{0};

 private:
  DriveLink& link_;
};

struct BenchStationOptions {
  // With a row time the drive runs the winding program; without, it only holds parameters.
  std::optional<std::chrono::milliseconds> rowTime;
  bool workers = false;
  // The port opens the device through a link that follows it when it comes back.
  bool followDevice = false;
  int coils = 8;  // the length of the tension list, at most 9
};

// The associations of a plausible machine whose tension list holds `coils` coils from 03.01.
std::array<std::string, ASSOCIATION_COUNT> BenchAddresses(int coils);

struct BenchStation {
  explicit BenchStation(BenchStationOptions options = {});
  ~BenchStation();
  BenchStation(const BenchStation&) = delete;
  BenchStation& operator=(const BenchStation&) = delete;

  // Rows that end at 10 (r + 1) turns at 600 rpm.
  void SetGrid(int rows);
  // Characters on the line from trace entry `from` on.
  std::size_t WireCharacters(std::size_t from);
  std::size_t TraceSize();

  std::string error;  // why the station did not start; empty when it did
  std::string folder;
  RegistryStore store;
  SystemSetup setup;
  CoilRecipe recipe;
  GridRows grid;
  History history;
  std::shared_ptr<sim::WindingProgram> program;
  std::unique_ptr<sim::DriveSimulator> simulator;
  CSerialPort port;
  CDriveController driveController{&port};
  DriveControllerLink link{driveController, port};
  CountingLink counting{link};
  QuietView view;
  QueuedUi ui;
  std::unique_ptr<WindingController> controller;
};

}  // namespace windrel::bench
