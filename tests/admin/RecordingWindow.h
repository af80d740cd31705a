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

  std::vector<std::string> calls;
  // What each call of PutSettingsInForce asked for; the window reads the values from the live
  // settings record.
  std::vector<SettingsInForce> put_in_force;

  std::string GetColumnHeading(int column) override {
    return headings.at(static_cast<std::size_t>(column));
  }
  int ShowSystemAdmin() override {
    calls.push_back("ShowSystemAdmin");
    return system_admin ? system_admin() : 0;
  }
  void PutSettingsInForce(SettingsInForce parts) override {
    calls.push_back("PutSettingsInForce");
    put_in_force.push_back(parts);
  }
  void Repaint() override { calls.push_back("Repaint"); }
};

}  // namespace windrel::testing
