// A full recipe (50000 rows, 50 coils) through the operator's two heavy steps: selecting the
// coil (load the file, fill the grid model) and Save Coil (capture the grid, save the file).
// Medians over repetitions are what to compare.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "CoilRecipe.h"
#include "GridRows.h"
#include "RecipeCapture.h"
#include "RecipeGridModel.h"

namespace windrel {
namespace {

constexpr int COILS = 50;

// A fresh folder made by mkdtemp under the system temporary directory, removed with all it holds
// on destruction; the run aborts when it cannot be made.
class ScratchFolder {
 public:
  ScratchFolder() {
    // mkdtemp rewrites the trailing six X's in place, so the pattern must end in them and the
    // string's own buffer is passed.
    std::string pattern = (std::filesystem::temp_directory_path() / "windrel-bench-XXXXXX");
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern + "/";
  }
  ~ScratchFolder() { std::filesystem::remove_all(path_); }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// Fills every row up to RECIPE_CAPACITY and 50 tensions, 20 to 69; rows vary with i % 7, i % 300
// and i % 1000, so row 3 holds 37.5, 0.0128, 1203, 40 and 0.015.
void FillFullRecipe(CoilRecipe& recipe) {
  recipe.NumberOfLayers = 120;
  recipe.HomePosition = 1.25f;
  recipe.NumCoils = COILS;
  for (int i = 0; i < COILS; ++i) recipe.Tension[i] = 20 + i;
  recipe.NumRows = RECIPE_CAPACITY;
  for (int i = 0; i < RECIPE_CAPACITY; ++i) {
    recipe.RowData[i] = {static_cast<float>(i) * 12.5f, 0.0125f + static_cast<float>(i % 7) * 1e-4f,
                         1200.0f + static_cast<float>(i % 300), 40.0f,
                         static_cast<float>(i % 1000) * 0.005f};
  }
}

// The file is saved once outside the timed loop; each iteration times LoadFrom and
// FillGridFromRecipe, and reading the model's rowCount keeps the work from being dropped.
void LoadAndFill(benchmark::State& state) {
  ScratchFolder folder;
  {
    auto source = std::make_unique<CoilRecipe>();
    FillFullRecipe(*source);
    if (!source->SaveAs(folder.Path(), "Full")) state.SkipWithError(source->LastError().c_str());
  }
  auto recipe = std::make_unique<CoilRecipe>();
  GridRows rows;
  RecipeGridModel model(rows);
  for (auto _ : state) {
    if (!recipe->LoadFrom(folder.Path(), "Full")) state.SkipWithError(recipe->LastError().c_str());
    FillGridFromRecipe(*recipe, rows);
    benchmark::DoNotOptimize(model.rowCount());
  }
}

// The grid is filled once beforehand; each iteration captures it with "120" and "1.250", the
// layers and home position FillFullRecipe set, and saves over the same name.
void CaptureAndSave(benchmark::State& state) {
  ScratchFolder folder;
  auto recipe = std::make_unique<CoilRecipe>();
  FillFullRecipe(*recipe);
  GridRows rows;
  RecipeGridModel model(rows);
  FillGridFromRecipe(*recipe, rows);
  for (auto _ : state) {
    CaptureWorkingCopy(rows, "120", "1.250", *recipe);
    if (!recipe->SaveAs(folder.Path(), "Full")) state.SkipWithError(recipe->LastError().c_str());
  }
}

// Nine repetitions each, with only the aggregates (mean, median, standard deviation) reported.
BENCHMARK(LoadAndFill)->Unit(benchmark::kMillisecond)->Repetitions(9)->DisplayAggregatesOnly(true);
BENCHMARK(CaptureAndSave)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->DisplayAggregatesOnly(true);

}  // namespace
}  // namespace windrel

BENCHMARK_MAIN();
