// The operator window as the station runs it, for the station benchmarks: the real CWinderDlg
// on the offscreen platform, its drive timer and arrow timer on the Qt event loop, talking over
// a pseudo-terminal to windrel-drive-sim running the winding program in a process of its own.
// Settings, coil folder and the device link live in a temporary folder removed at the end.
// The coil folder holds "Sample" (8 coils, 9 rows) and "Large" (8 coils, 50000 rows).
#pragma once

#include <QAbstractButton>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "KorvaneDlg.h"
#include "QtOperatorQuestions.h"
#include "RegistryStore.h"
#include "SimulatorProcess.h"

namespace windrel::bench {

// The operator: the coil name typed for Save Coil, yes to overwriting it. Messages either open
// the station's real modal message dialog, which stays open until someone closes it, or are
// only counted, for a benchmark that must not stop at one.
class StationQuestions : public QtOperatorQuestions {
 public:
  explicit StationQuestions(bool modalMessages) : modalMessages_(modalMessages) {}
  std::string GetKeyboardText(const KeyboardRequest&) override { return saveName; }
  bool AskYesNo(const std::string&, const std::string&) override { return true; }
  void ShowMessage(const std::string& text) override;
  void MessageBox(const std::string& text, const std::string& title) override;

  std::string saveName = "Large";
  int messages = 0;
  std::string lastMessage;

 private:
  bool modalMessages_;
};

struct StationOptions {
  bool workers = true;        // "Use Multithreading"
  bool modalMessages = true;  // see StationQuestions
};

class StationWindow {
 public:
  explicit StationWindow(StationOptions options);
  ~StationWindow();
  StationWindow(const StationWindow&) = delete;
  StationWindow& operator=(const StationWindow&) = delete;

  // Chooses a coil in "Select Coil To Run" as the operator does; false when it is not listed.
  bool ChooseCoil(std::string_view name);
  // Presses a button as the operator does.
  void Press(std::string_view key);
  // Chooses `coil`, Set Direction, RUN COIL, and waits (running the event loop) until the
  // transfer has gone out and the first polls follow. False with the reason in `why` when the
  // drive did not take it.
  bool RunCoil(std::string_view coil, std::string* why);
  // The drive link's state line as the window shows it.
  std::string LinkStatus() const;

  CWinderDlg& Window() { return *window_; }
  SimulatorProcess& Simulator() { return *simulator_; }
  StationQuestions& Questions() { return questions_; }

 private:
  std::filesystem::path folder_;
  std::unique_ptr<RegistryStore> store_;
  std::unique_ptr<SimulatorProcess> simulator_;
  StationQuestions questions_;
  std::unique_ptr<CWinderDlg> window_;
};

// The text of the modal dialog open over the window, or empty when none is.
std::string OpenModalText();
// Closes every modal dialog that is open; returns how many it closed.
int CloseModals();

}  // namespace windrel::bench
