/*
 * Builds the benchmark station in a new temporary folder: settings written to a registry store,
 * two coil recipes saved, the drive simulator started with its link path put in WINDREL_COM1, then
 * the operator window opened and shown. ChooseCoil and Press act on the window's controls as the
 * operator would; RunCoil chains them, runs the event loop until the winding queue is idle and
 * checks the link and Cycle Start. StationQuestions counts every message and opens a dialog only
 * in modal mode, and OpenModalText and CloseModals read and dismiss such dialogs.
 */
#include "StationWindow.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QTest>
#include <QTextEdit>
#include <array>
#include <chrono>
#include <stdexcept>

#include "Associations.h"
#include "CoilRecipe.h"
#include "ControlData.h"
#include "LinkHealth.h"
#include "OperatorControls.h"
#include "SystemSetup.h"

namespace windrel::bench {

namespace {

// A plausible machine: the tension list holds eight coils from 03.01, the row queue is 04.01 on.
const std::array<std::string, ASSOCIATION_COUNT> MACHINE_ADDRESSES = {
    "02.01", "02.02", "02.03", "02.04", "02.05", "02.06", "02.07", "02.08", "", "",
    "02.11", "02.12", "02.13", "03.01", "02.15", "02.16", "02.17", "02.18", "", "",
    "02.21", "02.22", "02.23", "02.24", "03.08", "04.01", "04.20", "02.27"};

// mkdtemp replaces the trailing XXXXXX in place, so on success the string holds the created
// folder's path.
std::filesystem::path MakeFolder() {
  std::string pattern =
      (std::filesystem::temp_directory_path() / "windrel-bench-station-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no temporary folder");
  return pattern;
}

// Row i gets 10 * (i + 1) first, so the rows read 10, 20, 30 and so on, and the eight coil
// tensions run from 20 to 27.
void WriteRecipe(const std::string& folder, const std::string& name, int rows) {
  // Two tables of 50000 rows: too large for the stack.
  auto recipe = std::make_unique<CoilRecipe>();
  recipe->NumberOfLayers = 12;
  recipe->HomePosition = 1.5f;
  recipe->NumCoils = 8;
  for (int i = 0; i < 8; ++i) recipe->Tension[i] = 20 + i;
  recipe->NumRows = rows;
  for (int i = 0; i < rows; ++i) {
    recipe->RowData[i] = {10.0f * static_cast<float>(i + 1), 0.0125f, 300, 80, 1.25f};
  }
  // SaveAs reports success as 1; anything else throws with the recipe's own error text.
  if (recipe->SaveAs(folder, name) != 1) throw std::runtime_error(recipe->LastError());
}

}  // namespace

// The count and last text are set before the base call, so they are up to date whether or not a
// dialog then opens.
void StationQuestions::ShowMessage(const std::string& text) {
  ++messages;
  lastMessage = text;
  if (modalMessages_) QtOperatorQuestions::ShowMessage(text);
}

void StationQuestions::MessageBox(const std::string& text, const std::string& title) {
  ++messages;
  lastMessage = text;
  if (modalMessages_) QtOperatorQuestions::MessageBox(text, title);
}

StationWindow::StationWindow(StationOptions options)
    : folder_(MakeFolder()), questions_(options.modalMessages) {
  const std::string coils = (folder_ / "coils").string() + "/";
  std::filesystem::create_directories(coils);
  const std::string registry = (folder_ / "registry.db").string();
  store_ = std::make_unique<RegistryStore>(registry);
  {
    // Scoped so that setup is gone once its settings are saved, before the recipes, simulator and
    // window are made.
    SystemSetup setup(store_.get());
    setup.TraverseMaxPos = 12.5f;
    setup.MaxNumCoils = 8;
    setup.MaxTension = 100;
    setup.ComPortSetting = 1;
    setup.MultithreadState = options.workers ? 1 : 0;
    if (const Status path = setup.SetSaveCoilPath(coils); !path) {
      throw std::runtime_error(path.Reason());
    }
    SetDefaultNames(setup.ControlData);
    // Every association slot gets its entry from the table, the empty ones included.
    for (std::size_t i = 0; i < MACHINE_ADDRESSES.size(); ++i) {
      setup.ControlData.SetRegister(i, MACHINE_ADDRESSES[i]);
    }
    if (setup.SaveSettings() != 1) throw std::runtime_error(setup.LastError());
  }
  WriteRecipe(coils, "Sample", 9);
  WriteRecipe(coils, "Large", RECIPE_CAPACITY);

  // The winding program reads the associations from the store, as on a commissioning bench.
  simulator_ = std::make_unique<SimulatorProcess>(
      WINDREL_DRIVE_SIM, std::vector<std::string>{"--registry", registry},
      (folder_ / "drive").string(), (folder_ / "simulator.log").string());
  ::setenv("WINDREL_COM1", simulator_->LinkPath().c_str(), 1);

  window_ = std::make_unique<CWinderDlg>(*store_, questions_);
  window_->OnInitDialog();
  window_->show();
  // qWaitForWindowExposed runs the event loop until the window is exposed or it times out; failure
  // ends construction with an exception.
  if (!QTest::qWaitForWindowExposed(window_.get())) throw std::runtime_error("window not shown");
}

StationWindow::~StationWindow() {
  // OnDestroy runs while the simulator is still up; the window goes before the simulator stops,
  // and the folder with its log, registry and link is removed last, errors ignored.
  if (window_) window_->OnDestroy();
  window_.reset();
  if (simulator_) simulator_->Stop();
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

bool StationWindow::ChooseCoil(std::string_view name) {
  auto* list = qobject_cast<QComboBox*>(window_->Controls().Find(controls::COIL_LIST));
  const int index = list->findText(QString::fromUtf8(name.data(), static_cast<int>(name.size())));
  if (index < 0) return false;
  list->setCurrentIndex(index);
  // setCurrentIndex does not emit activated, which Qt sends only for a user's choice, so it is
  // emitted here to run the window's handler as a real choice would.
  emit list->activated(index);
  return true;
}

void StationWindow::Press(std::string_view key) {
  auto* button = qobject_cast<QAbstractButton*>(window_->Controls().Find(key));
  if (button == nullptr) throw std::runtime_error("no button " + std::string(key));
  QTest::mouseClick(button, Qt::LeftButton);
}

// Fails at the first unmet step, after up to 10 s waiting for an idle queue, then 1.5 s of event
// loop, then the link and Cycle Start checks; why must point to a string and is written only on
// failure.
bool StationWindow::RunCoil(std::string_view coil, std::string* why) {
  if (!ChooseCoil(coil)) {
    *why = "coil " + std::string(coil) + " not listed";
    return false;
  }
  Press(controls::SET_DIRECTION);
  Press(controls::RUN_COIL);
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  QTest::qWait(50);
  while (!window_->Winding().Queue().Idle()) {
    if (std::chrono::steady_clock::now() > limit) {
      *why = "the transfer did not end";
      return false;
    }
    QTest::qWait(10);
  }
  // A few drive ticks, so that polling runs as it does between coils.
  QTest::qWait(1500);
  const LinkHealth health = window_->StationLink.Health();
  if (health.state != LinkState::Connected) {
    *why = "the drive link is not connected: " + LinkStatusText(health);
    return false;
  }
  if (!window_->Controls().Find(controls::CYCLE_START)->isEnabled()) {
    *why = "Cycle Start is not enabled after RUN COIL";
    return false;
  }
  return true;
}

std::string StationWindow::LinkStatus() const {
  return LinkStatusText(window_->StationLink.Health());
}

std::string OpenModalText() {
  QWidget* modal = QApplication::activeModalWidget();
  if (modal == nullptr) return {};
  // A dialog's text comes from its QTextEdit when it has one, otherwise from its title.
  if (auto* text = modal->findChild<QTextEdit*>()) return text->toPlainText().toStdString();
  return modal->windowTitle().toStdString();
}

int CloseModals() {
  int closed = 0;
  // reject() hides the dialog at once; its loop returns once control gets back to it.
  while (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
    dialog->reject();
    ++closed;
    // Still the active modal after reject means it did not close, so the loop stops instead of
    // counting it again without end.
    if (QApplication::activeModalWidget() == dialog) break;
  }
  return closed;
}

}  // namespace windrel::bench
