// An operator window on a store and coil folder of its own, with the operator scripted. No
// port is opened: the settings ask for none, and COM1..COM4 lead nowhere should a test's
// settings fall back to COM1.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "Associations.h"
#include "CoilRecipe.h"
#include "ControlRegistry.h"
#include "KorvaneDlg.h"
#include "RecordingJournal.h"
#include "RegistryStore.h"
#include "ScriptedQuestions.h"
#include "SystemSetup.h"
#include "TempDir.h"

namespace windrel::testing {

// Associations of a plausible machine, stored with every seed, so that the start-up transfer
// and the drive tick have addresses to write to (over a port that leads nowhere, unless a test
// points COM1 at a drive). The tension list holds eight coils, the row queue is 04.01 on.
std::array<std::string, ASSOCIATION_COUNT> StationAssociations();

// Settings with the limits of the demo machine; `adjust` changes them before they are saved.
struct SettingsSeed {
  float TraverseMinPos = 0.0f;
  float TraverseMaxPos = 12.5f;
  int MaxNumCoils = 8;
  int MaxTension = 100;
  std::function<void(SystemSetup&)> adjust;
};

class Station {
 public:
  // Without a seed the store holds no settings: the station is not set up.
  explicit Station(std::optional<SettingsSeed> seed = SettingsSeed());
  ~Station();

  // Writes a recipe into the coil folder; it is listed when the window starts.
  void WriteRecipe(const std::string& name, int coils, int rows, int layers = 12, float home = 1.5f,
                   int direction = 0);
  // Start-up, then the window shown (not modal: the test drives it). It posts to `journal`, or
  // to the station's recording journal when none is given.
  CWinderDlg& Start(journal::JournalSink* journal = nullptr);

  template <typename T = QWidget>
  T* Find(std::string_view key) const {
    return qobject_cast<T*>(window->Controls().Find(key));
  }
  bool Enabled(std::string_view key) const;
  // Presses a button as the operator would, when it is enabled.
  void Press(std::string_view key) const;

  TempDir dir;
  std::string coils;
  RegistryStore store;
  ScriptedQuestions questions;
  RecordingJournal journal;
  std::unique_ptr<CWinderDlg> window;
};

// Lets queued calls (Escape's close request, the debug log's quit) run.
void ProcessEvents();

}  // namespace windrel::testing
