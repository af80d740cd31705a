/*
 * Works out the addresses of the drive's row-queue slots and writes one recipe row into a slot as
 * five scaled texts, one per successive parameter.
 */
#include "SendGridRow.h"

#include "DriveParameters.h"
#include "DriveValueText.h"
#include "NextAddress.h"

namespace windrel {

std::string QueueSlotAddress(std::string_view queueStart, int slot) {
  std::string address(queueStart);
  // Slot 2 takes ten NextAddress steps from queueStart, and slot 0 returns queueStart unchanged.
  for (int step = 0; step < 5 * slot; ++step) address = NextAddress(address);
  return address;
}

RowTexts QueueRowTexts(const RecipeRow& row) {
  return {{ScaledText(row.Position, ROW_POSITION_SCALE), ScaledText(row.Pitch, ROW_PITCH_SCALE),
           ScaledText(row.SpindleRpm, ROW_SPINDLE_RPM_SCALE),
           ScaledText(row.TurnsPerLayer, ROW_TURNS_PER_LAYER_SCALE),
           ScaledText(row.MovePosition, ROW_MOVE_POSITION_SCALE)}};
}

int SendGridRow(DriveLink& link, std::string_view mem_addr, const RecipeRow& row) {
  std::string address(mem_addr);
  link.Flush();
  const RowTexts texts = QueueRowTexts(row);
  for (const std::string& text : texts.field) {
    // An unacknowledged write ends the row, so parameters after it keep their earlier values.
    if (!link.Write(SPINDLE_ADDRESS, address, text).Ok()) return 0;
    address = NextAddress(address);
  }
  return 1;
}

}  // namespace windrel
