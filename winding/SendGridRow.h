// The drive's row queue: four slots of five parameters from control 16-B on. Recipe row r
// always goes to slot r mod 4.
#pragma once

#include <string>
#include <string_view>

#include "CoilRecipe.h"
#include "DriveLink.h"

namespace windrel {

// The first address of queue slot `slot` (0..3): `queueStart` advanced by 5 × slot parameters.
std::string QueueSlotAddress(std::string_view queueStart, int slot);

// The five texts of a row in its slot: Position × 10, Pitch × 10000, SpindleRpm × 10,
// TurnsPerLayer × 10, MovePosition × 1000, each truncated toward zero, signed by its field.
struct RowTexts {
  std::string field[5];
};
RowTexts QueueRowTexts(const RecipeRow& row);

// Flushes the output, then writes the row's five fields to the five parameters from mem_addr
// on. 1 when all five were acknowledged; 0 at the first that was not, and the rest of the row
// is not written. Not a checked call itself: its callers check it.
int SendGridRow(DriveLink& link, std::string_view mem_addr, const RecipeRow& row);

}  // namespace windrel
