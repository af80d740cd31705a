/*
 * Builds a paced drive simulator, a serial port on its device and a winding controller inside a
 * fresh temporary folder that holds the registry store. The winding program is attached only when
 * a row time is given; otherwise the simulator only holds parameters. The controller reaches the
 * drive through CountingLink, and its exchange count is passed to the simulator's WaitForTrace
 * before the trace is read. The constructor stops at the first failure and leaves the reason in
 * error. The destructor shuts the controller down before the port closes and the simulator stops.
 */
#include "BenchStation.h"

#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "WindingRegisters.h"

namespace windrel::bench {

namespace {

// mkdtemp replaces the XXXXXX in place, so it writes into the string's own buffer; on failure the
// folder is empty and the destructor then removes nothing.
std::string MakeTempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "windrel-bench-XXXXXX").string();
  const char* made = mkdtemp(pattern.data());
  return made ? std::string(made) : std::string();
}

}  // namespace

void QuietView::HistoryNotSaved(const std::string& reason) {
  std::fprintf(stderr, "counters not saved: %s\n", reason.c_str());
}

void QuietView::ShowMessage(const std::string& text) {
  ++messages;
  std::fprintf(stderr, "message: %s\n", text.c_str());
}

void QueuedUi::Post(Update update) {
  std::lock_guard lock(mutex_);
  queue_.push_back(std::move(update));
}

// Taking the queue under the lock and running it outside means an update may post again without
// deadlock; anything it posts waits for the next call.
void QueuedUi::RunPending() {
  std::deque<Update> pending;
  {
    std::lock_guard lock(mutex_);
    pending.swap(queue_);
  }
  for (auto& update : pending) update();
}

LinkResult CountingLink::Read(std::string_view a, std::string_view p, unsigned char* d,
                              unsigned s) {
  ++exchanges;
  return link_.Read(a, p, d, s);
}

LinkResult CountingLink::Write(std::string_view a, std::string_view p, std::string_view v) {
  ++exchanges;
  return link_.Write(a, p, v);
}

std::array<std::string, ASSOCIATION_COUNT> BenchAddresses(int coils) {
  // Clamping keeps the last tension address to one digit: 8 coils give "03.08", 0 gives "03.01",
  // 12 gives "03.09".
  const std::string lastTension = "03.0" + std::to_string(std::clamp(coils, 1, 9));
  return {"02.01", "02.02", "02.03", "02.04", "02.05",     "02.06", "02.07", "02.08", "", "",
          "02.11", "02.12", "02.13", "03.01", "02.15",     "02.16", "02.17", "02.18", "", "",
          "02.20", "02.21", "02.22", "02.23", lastTension, "04.90", "05.09", "02.27"};
}

BenchStation::BenchStation(BenchStationOptions options)
    : folder(MakeTempFolder()), store(folder + "/registry.db"), setup(&store) {
  const auto addresses = BenchAddresses(options.coils);
  sim::SimulatorOptions simOptions;  // paced, no reply delay
  if (options.rowTime) {
    sim::WindingRegisters registers;
    if (const Status resolved = sim::ResolveWindingRegisters(addresses, registers); !resolved) {
      error = resolved.Reason();
      return;
    }
    sim::WindingOptions winding;
    winding.rowTime = *options.rowTime;
    program = std::make_shared<sim::WindingProgram>(registers, winding);
    simOptions.program = program;
  }
  if (options.followDevice) simOptions.linkPath = folder + "/drive";
  simulator = std::make_unique<sim::DriveSimulator>(simOptions);
  if (!simulator->Start(&error)) return;
  // With followDevice the port opens the fixed path under the folder, not the simulator's own
  // device path.
  const std::string device = options.followDevice ? simOptions.linkPath : simulator->DevicePath();
  if (!port.OpenCom(device.c_str())) {
    error = port.LastError();
    return;
  }
  driveController.TalkDelay = 0;
  for (std::size_t i = 0; i < addresses.size(); ++i) {
    setup.ControlData.SetRegister(i, addresses[i]);
  }
  setup.ControlDataLoaded = 1;
  setup.MultithreadState = options.workers ? 1 : 0;
  setup.TraverseMaxPos = 12.0f;
  recipe.NumCoils = options.coils;
  for (int coil = 0; coil < options.coils; ++coil) recipe.Tension[coil] = 20 + coil;
  recipe.Direction = 1;
  controller = std::make_unique<WindingController>(
      WindingParts{setup, recipe, grid, counting, history, store}, view, ui);
}

BenchStation::~BenchStation() {
  // The controller is null when the constructor returned early.
  if (controller) controller->Shutdown();
  controller.reset();
  port.CloseCom();
  if (simulator) simulator->Stop();
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
}

void BenchStation::SetGrid(int rows) {
  grid.DeleteAllRows();
  for (int r = 0; r < rows; ++r) {
    grid.InsertRow(r);
    grid.WriteRow(r, RecipeRow{10.0f * static_cast<float>(r + 1), 0.0125f, 600.0f, 5.0f, 0.0f});
  }
}

std::size_t BenchStation::WireCharacters(std::size_t from) {
  simulator->WaitForTrace(counting.exchanges, std::chrono::seconds(10));
  const std::vector<sim::TraceEntry> trace = simulator->Trace();
  std::size_t characters = 0;
  // Taking from as TraceSize() before an operation counts just that operation's request and reply
  // characters.
  for (std::size_t i = from; i < trace.size(); ++i) {
    characters += trace[i].request.size() + trace[i].reply.size();
  }
  return characters;
}

std::size_t BenchStation::TraceSize() {
  simulator->WaitForTrace(counting.exchanges, std::chrono::seconds(10));
  return simulator->Trace().size();
}

}  // namespace windrel::bench
