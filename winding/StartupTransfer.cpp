/*
 * Clears the drive program's registers to a known state in a fixed order. First the traverse
 * limits and program flag, then registers 0 to 7, the four jog bits, mode, layers and home. A zero
 * tension per coil follows, then direction, row count and -1 for the running row. Default rows go
 * into every queue slot, and last come data ready, home command and error. The setup overload only
 * derives the loaded flag and limits and calls the overload the drive thread uses.
 */
#include "StartupTransfer.h"

#include "DebugCheck.h"
#include "DriveParameters.h"
#include "DriveValueText.h"
#include "SendGridRow.h"
#include "TensionList.h"

namespace windrel {

namespace {

std::string JogBitWriteCode(const char* parameter, bool onWorker) {
  return CodeText(std::string("DriveController.WriteValue(SPINDLE_ADDRESS, (const UCHAR *) \"") +
                      parameter + "\", data, strlen((char *)data))",
                  onWorker);
}

}  // namespace

void StartupTransfer(const DriveAccess& access, const SystemSetup& setup, CoilRecipe& recipe) {
  // Only a ControlDataLoaded of exactly 1 counts as loaded, and the setup itself supplies the
  // limits.
  StartupTransfer(access, setup.ControlDataLoaded == 1, setup, recipe);
}

void StartupTransfer(const DriveAccess& access, bool controlDataLoaded, const SystemLimits& limits,
                     CoilRecipe& recipe) {
  access.link.Flush();
  // Unloaded associations mean only the flushes happen, and the recipe's streaming fields keep
  // their values.
  if (!controlDataLoaded) {
    access.link.Flush();
    return;
  }

  WRITE_REGISTER(access, 20, ScaledText(limits.TraverseMinPos, TRAVERSE_LIMIT_SCALE));
  WRITE_REGISTER(access, 21, ScaledText(limits.TraverseMaxPos, TRAVERSE_LIMIT_SCALE));
  WRITE_REGISTER(access, 22, "+1");
  // Polled values and the cycle commands.
  for (int i = 0; i <= 7; ++i) WRITE_REGISTER(access, i, "+0");
  for (const char* jogBit : {TRAVERSE_JOG_FORWARD_PARAMETER, TRAVERSE_JOG_REVERSE_PARAMETER,
                             SPINDLE_JOG_FORWARD_PARAMETER, SPINDLE_JOG_REVERSE_PARAMETER}) {
    WRITE_CHECKED(access, jogBit, "+0", JogBitWriteCode(jogBit, access.onWorker));
  }
  WRITE_REGISTER(access, 10, "+0");  // auto mode
  WRITE_REGISTER(access, 11, "+0");  // layers
  WRITE_REGISTER(access, 12, "+0");  // home position

  // NumCoils goes in unclamped: WriteTensionList writes nothing for zero or less and stops at the
  // list's end.
  WriteTensionList(access, recipe.NumCoils, [](std::int32_t) { return 0; });

  WRITE_REGISTER(access, 14, "+0");  // direction
  WRITE_REGISTER(access, 15, "+0");  // rows
  WRITE_REGISTER(access, 27, "-1");  // no row running

  recipe.RowsSent = 0;
  recipe.RowToSend = 0;
  recipe.QueueSlot = 0;

  const RecipeRow default_row{};
  const std::string queueStart = access.associations.RegisterText(25);
  const std::string code =
      CodeText("SendGridRow(&(DriveController), mem_addr, &default_row)", access.onWorker);
  // Every slot gets the default row whatever the recipe's length. Each slot is checked on its own,
  // so one refused slot does not stop the others.
  for (int slot = 0; slot < ROW_QUEUE_ROWS; ++slot) {
    const std::string mem_addr = QueueSlotAddress(queueStart, slot);
    DebugCheck(SendGridRow(access.link, mem_addr, default_row), code, __FILE__, __LINE__);
  }

  WRITE_REGISTER(access, 16, "+0");  // data ready
  WRITE_REGISTER(access, 17, "+0");  // home command
  WRITE_REGISTER(access, 23, "+0");  // error detected
  access.link.Flush();
}

}  // namespace windrel
