// An operator window on a store and coil folder of its own, with the operator scripted. No
// port is opened: the settings ask for none, and COM1..COM4 lead nowhere should a test's
// settings fall back to COM1.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "CoilRecipe.h"
#include "ControlRegistry.h"
#include "KorvaneDlg.h"
#include "RegistryStore.h"
#include "ScriptedQuestions.h"
#include "SystemSetup.h"
#include "TempDir.h"

namespace windrel::testing {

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
  // Start-up, then the window shown (not modal: the test drives it).
  CWinderDlg& Start();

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
  std::unique_ptr<CWinderDlg> window;
};

// Lets queued calls (Escape's close request, the debug log's quit) run.
void ProcessEvents();

}  // namespace windrel::testing
