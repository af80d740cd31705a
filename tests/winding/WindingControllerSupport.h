// A station around WindingController for the core tests: the settings with the test
// associations, a recipe, a grid, the counters in a temporary store, a scripted drive, the
// headless view and the user-interface queue that the test thread drains.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "CoilRecipe.h"
#include "DriveTestSupport.h"
#include "GridRows.h"
#include "HeadlessWindingView.h"
#include "ProductionHistory.h"
#include "RecordingJournal.h"
#include "RegistryStore.h"
#include "ScriptedDriveLink.h"
#include "SystemSetup.h"
#include "TempDir.h"
#include "WindingController.h"
#include "WorkerTestSupport.h"

namespace windrel::testing {

struct ControllerStation {
  explicit ControllerStation(bool workerMode) {
    setup.ControlData = TestAssociations();
    setup.ControlDataLoaded = 1;
    setup.MultithreadState = workerMode ? 1 : 0;
    setup.TraverseMinPos = 0.0f;
    setup.TraverseMaxPos = 10.0f;
    recipe.NumCoils = 3;
    for (int coil = 0; coil < 3; ++coil) recipe.Tension[coil] = 40 + coil;
    recipe.Direction = 1;
    // A drive that has values to give for everything the tick reads.
    for (const char* polled : kPolled) link.SetValue(polled, "0");
    link.SetValue(kError, "0");
    link.SetValue(kCurrentRow, "-1");
    link.SetValue(kCoilComplete, "0");
  }

  // `count` rows told apart by their Position (first + r turns); rows in `stopLines` are stop
  // lines.
  void SetGrid(int count, const std::vector<int>& stopLines = {}, int first = 10) {
    grid.DeleteAllRows();
    for (int r = 0; r < count; ++r) {
      grid.InsertRow(r);
      RecipeRow row{static_cast<float>(first + r), 0.5f, 100.0f, 20.0f, 1.5f};
      for (int s : stopLines) {
        if (s == r) row.Position = -1.0f;
      }
      grid.WriteRow(r, row);
    }
  }

  void UseWorkers(bool on) { setup.MultithreadState = on ? 1 : 0; }

  // The five writes of grid row r (as SetGrid made it) into queue slot r mod 4.
  static std::vector<std::string> RowInSlot(int r, int first = 10) {
    static const char* const kSlots[4] = {"06.01", "06.06", "06.11", "06.16"};
    return RowWrites(kSlots[r % 4], {Plus((first + r) * 10), "+5000", "+1000", "+200", "+1500"});
  }

  // The first exchange of `kind` (on `parameter`, when one is named) waits for `release` to
  // open; the exchanges after it go through. The flag returned is set once it is held.
  std::shared_ptr<const std::atomic<bool>> HoldFirst(Gate& release, ExchangeKind kind,
                                                     std::string parameter = {}) {
    auto held = std::make_shared<std::atomic<bool>>(false);
    link.SetAfterExchange([&release, kind, parameter, held](const Exchange& e) {
      if (e.kind != kind || (!parameter.empty() && e.parameter != parameter)) return;
      if (!held->exchange(true)) release.Wait();
    });
    return held;
  }

  // Runs what the workers posted until every worker has ended and nothing is queued.
  bool Settle() {
    return WaitUntil([&] {
      ui.RunPending();
      return controller.Queue().Idle() && ui.Queued() == 0;
    });
  }

  // "parameter=value" of every write, in order.
  std::vector<std::string> Writes() const { return link.Writes(); }
  // Every exchange in order: "parameter=value", "parameter?" or "flush".
  std::vector<std::string> Exchanges() const {
    std::vector<std::string> out;
    for (const Exchange& e : link.Exchanges()) {
      switch (e.kind) {
        case ExchangeKind::Write:
          out.push_back(e.parameter + "=" + e.value);
          break;
        case ExchangeKind::Read:
          out.push_back(e.parameter + "?");
          break;
        case ExchangeKind::Flush:
          out.push_back("flush");
          break;
      }
    }
    return out;
  }

  TempDir dir;
  RegistryStore store{dir.File("registry.db")};
  SystemSetup setup{&store};
  CoilRecipe recipe;
  GridRows grid;
  History history;
  ScriptedDriveLink link;
  rig::HeadlessWindingView view;
  QueuedUi ui;
  ManualClock clock;
  RecordingJournal journal;
  WindingController controller{
      {setup, recipe, grid, link, history, store, journal}, view, ui, [this] {
        return clock.Now();
      }};
};

}  // namespace windrel::testing
