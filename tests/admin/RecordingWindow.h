// An operator window that records what the administrator's login asked of it, in order.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "AdminAccess.h"

namespace windrel::testing {

class RecordingWindow : public AdminWindow {
 public:
  std::array<std::string, 5> headings = {"Turns", "Pitch", "RPM", "Per Layer", "Move"};
  // Plays the System Admin dialog; without it the dialog is cancelled.
  std::function<int()> system_admin;
  bool controls_enabled = false;

  std::vector<std::string> calls;
  int slider_maximum = -1;
  int tension_maximum = -1;
  std::int32_t coil_limit = -1;
  std::vector<std::string> coil_numbers;
  ControlDataRecord applied_names{};
  std::int32_t talk_delay = -1;

  std::string GetColumnHeading(int column) override {
    return headings.at(static_cast<std::size_t>(column));
  }
  int ShowSystemAdmin() override {
    calls.push_back("ShowSystemAdmin");
    return system_admin ? system_admin() : 0;
  }
  bool ControlsEnabled() override { return controls_enabled; }
  void EnableControls(int enable) override {
    calls.push_back("EnableControls " + std::to_string(enable));
    controls_enabled = enable != 0;
  }
  void SetTraverseSliderRange(int maximum) override {
    calls.push_back("SetTraverseSliderRange");
    slider_maximum = maximum;
  }
  void SetTensionRange(int maximum) override {
    calls.push_back("SetTensionRange");
    tension_maximum = maximum;
  }
  void SetCoilLimit(std::int32_t max_num_coils) override {
    calls.push_back("SetCoilLimit");
    coil_limit = max_num_coils;
  }
  void SetCoilNumbers(const std::vector<std::string>& numbers) override {
    calls.push_back("SetCoilNumbers");
    coil_numbers = numbers;
  }
  void ApplyControlNames(const ControlDataRecord& data) override {
    calls.push_back("ApplyControlNames");
    applied_names = data;
  }
  void SetTalkDelay(std::int32_t milliseconds) override {
    calls.push_back("SetTalkDelay");
    talk_delay = milliseconds;
  }
  void Repaint() override { calls.push_back("Repaint"); }
};

}  // namespace windrel::testing
