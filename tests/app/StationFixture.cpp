/*
 * Sets up a winding station for tests: each Station owns a temp directory holding a coil folder
 * and a registry store, and points the port variables at a missing file before anything else. With
 * a seed, the constructor saves settings (limits, coil path, port setting, default names, fixed
 * associations, then the test's adjust hook) and throws on any failure. Tests then write recipes,
 * Start the window and drive it through Find, Enabled and Press, flushing queued events with
 * ProcessEvents.
 */
#include "StationFixture.h"

#include <QCoreApplication>
#include <QTest>
#include <array>
#include <cstdlib>
#include <filesystem>

#include "Associations.h"
#include "ControlData.h"

namespace windrel::testing {

namespace {

// Every port name leads to a device that does not exist.
void PointPortsNowhere(const TempDir& dir) {
  // setenv with overwrite 1 replaces any value already set for WINDREL_COM1 through WINDREL_COM4.
  for (int n = 1; n <= 4; ++n) {
    const std::string name = "WINDREL_COM" + std::to_string(n);
    ::setenv(name.c_str(), dir.File("no-such-port").c_str(), 1);
  }
}

}  // namespace

// Positions past the 28 listed, if any, are value-initialized to empty strings.
std::array<std::string, ASSOCIATION_COUNT> StationAssociations() {
  return {"02.01", "02.02", "02.03", "02.04", "02.05", "02.06", "02.07", "02.08", "", "",
          "02.11", "02.12", "02.13", "03.01", "02.15", "02.16", "02.17", "02.18", "", "",
          "02.21", "02.22", "02.23", "02.24", "03.08", "04.01", "04.20", "02.27"};
}

// Relies on dir being declared before coils and store, so the folder exists when they are built.
Station::Station(std::optional<SettingsSeed> seed)
    : coils(dir.Folder() + "coils/"), store(dir.File("registry.db")) {
  PointPortsNowhere(dir);
  std::filesystem::create_directories(coils);
  if (!seed) return;
  SystemSetup setup(&store);
  setup.TraverseMinPos = seed->TraverseMinPos;
  setup.TraverseMaxPos = seed->TraverseMaxPos;
  setup.MaxNumCoils = seed->MaxNumCoils;
  setup.MaxTension = seed->MaxTension;
  if (const Status path = setup.SetSaveCoilPath(coils); !path) {
    throw std::runtime_error(path.Reason());
  }
  setup.ComPortSetting = 5;
  SetDefaultNames(setup.ControlData);
  const std::array<std::string, ASSOCIATION_COUNT> addresses = StationAssociations();
  for (std::size_t i = 0; i < addresses.size(); ++i) {
    setup.ControlData.SetRegister(i, addresses[i]);
  }
  // Runs after every default, so a test can override any of them before saving.
  if (seed->adjust) seed->adjust(setup);
  if (setup.SaveSettings() != 1) throw std::runtime_error(setup.LastError());
}

Station::~Station() {
  if (window) window->OnDestroy();
}

void Station::WriteRecipe(const std::string& name, int coilCount, int rows, int layers, float home,
                          int direction) {
  CoilRecipe recipe;
  recipe.NumberOfLayers = layers;
  recipe.HomePosition = home;
  recipe.Direction = direction;
  recipe.NumCoils = coilCount;
  // Tensions count up from 10, e.g. three coils get 10, 11 and 12.
  for (int i = 0; i < coilCount; ++i) recipe.Tension[i] = 10 + i;
  recipe.NumRows = rows;
  for (int i = 0; i < rows; ++i) {
    // Row i starts at i times 10, e.g. row 2 at 20.0.
    recipe.RowData[i] = {static_cast<float>(i) * 10.0f, 0.0125f, 300.0f, 80.0f, 1.25f};
  }
  if (recipe.SaveAs(coils, name) != 1) throw std::runtime_error(recipe.LastError());
}

CWinderDlg& Station::Start(journal::JournalSink* sink) {
  window = std::make_unique<CWinderDlg>(store, questions, sink ? *sink : journal);
  window->OnInitDialog();
  window->show();
  // Lets start-up work that was queued run before the test inspects the window.
  ProcessEvents();
  return *window;
}

bool Station::Enabled(std::string_view key) const {
  QWidget* control = window->Controls().Find(key);
  // Throws so that a mistyped key is not taken for a disabled control.
  if (!control) throw std::runtime_error("no control " + std::string(key));
  return control->isEnabled();
}

void Station::Press(std::string_view key) const {
  auto* button = Find<QAbstractButton>(key);
  if (!button) throw std::runtime_error("no button " + std::string(key));
  QTest::mouseClick(button, Qt::LeftButton);
}

void ProcessEvents() {
  QCoreApplication::processEvents();
  // The second processEvents handles events posted while the first passes ran.
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
}

}  // namespace windrel::testing
