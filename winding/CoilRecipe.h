// The coil recipe: everything the drive program needs to wind one coil, and its files in the
// coil folder.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Limits.h"
#include "Status.h"

namespace windrel {

inline constexpr const char* RECIPE_FILE_EXTENSION = ".krm";

// One winding step, as five 32-bit floats in this order (also their order on file).
struct RecipeRow {
  float Position = 0.0f;       // turns
  float Pitch = 0.0f;          // inches per turn
  float SpindleRpm = 0.0f;     // rpm
  float TurnsPerLayer = 0.0f;  // turns
  float MovePosition = 0.0f;   // inches
};

class CoilRecipe {
 public:
  // Allocates both tables once, zero-filled; they keep their size for the recipe's life.
  CoilRecipe();
  CoilRecipe(const CoilRecipe&) = delete;
  CoilRecipe& operator=(const CoilRecipe&) = delete;

  // Writes the file base + ".krm"; 1 on success, 0 on failure (reason in LastError()).
  // The previous file stays intact until the new one is completely on disk.
  int Save(const std::string& base);
  // Save of folder + name, after checking that the name is a plain coil name.
  int SaveAs(const std::string& folder, const std::string& name);
  // Reads the file base + ".krm"; 1 on success, 0 on failure (reason in LastError()). The file
  // is checked whole before anything changes: a refused file leaves the recipe as it was.
  int Load(const std::string& base);
  // Load of folder + name, after checking that the name is a plain coil name.
  int LoadFrom(const std::string& folder, const std::string& name);

  // Why the last Save, SaveAs, Load or LoadFrom returned 0.
  const std::string& LastError() const { return lastError_; }

  // Empties the row list and zero-fills the row table.
  void ClearRows();

  int32_t NumberOfLayers = 0;
  float HomePosition = 0.0f;
  int32_t Direction = 0;  // 0 "Top Coming (CCW)", 1 "Top Going (CW)"
  // Sign of the polled traverse speed: -1 stopped or not read, 0 negative, 1 positive,
  // 2 while the operator controls are disabled. Never stored.
  int32_t TraverseMotion = -1;
  int32_t NumCoils = 0;                // valid entries of Tension, 0..RECIPE_CAPACITY
  std::unique_ptr<int32_t[]> Tension;  // PSI per coil position; entry 0 is coil #1
  int32_t CurrentRow = 0;
  int32_t RowToSend = 0;
  int32_t QueueSlot = 0;
  int32_t RowsSent = 0;
  int32_t NumRows = 0;  // valid entries of RowData, 0..RECIPE_CAPACITY
  std::unique_ptr<RecipeRow[]> RowData;

 private:
  // The 1/0 result of `status`, keeping its reason for LastError().
  int Finish(const Status& status);

  std::string lastError_;
};

}  // namespace windrel
