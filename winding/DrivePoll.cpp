/*
 * Runs one poll of the drive. It reads the five live values, then the error register, then the
 * current-row register, and skips each later step once a stop is requested. The results go into a
 * PollResult for the window. The pass also writes the traverse motion and the accepted current row
 * into the recipe, and streams queue rows once that row is known.
 */
#include <algorithm>
#include <array>

#include "CNumber.h"
#include "DebugCheck.h"
#include "DriveParameters.h"
#include "DriveTick.h"
#include "DriveValueText.h"
#include "ReplyNormalise.h"
#include "RowStreaming.h"

namespace windrel {

namespace {

constexpr int ERROR_DETECTED_REGISTER = 23;
constexpr int CURRENT_ROW_REGISTER = 27;

// One reply buffer, cleared before every read: the link's block check then sees only the
// characters of this reply, never those left over from the previous one.
class ReplyBuffer {
 public:
  // The buffer is zeroed first, so the text read back holds only this reply's characters.
  LinkResult Read(const DriveAccess& access, int index) {
    data_.fill(0);
    return access.link.Read(SPINDLE_ADDRESS,
                            access.associations.RegisterText(static_cast<std::size_t>(index)),
                            data_.data(), DATA_SIZE);
  }
  std::string Text() const { return ReplyText(data_.data(), DATA_SIZE); }

 private:
  std::array<unsigned char, 100> data_{};
};

// Each raw value is divided by its control's scale. A control number outside 0 to 4 changes
// nothing.
void ShowLiveValue(int control, double v, PollResult& result) {
  switch (control) {
    case 0: {
      const float speed = static_cast<float>(v / SPINDLE_SPEED_SCALE);
      result.values[0] = speed;
      result.fields[0] = FixedText(speed, 1);
      break;
    }
    case 1: {
      const float position = static_cast<float>(v / SPINDLE_POSITION_SCALE);
      result.values[1] = position;
      result.fields[1] = FixedText(position, 1);
      break;
    }
    case 2: {
      const float layer = static_cast<float>(v / LAYER_SCALE);
      result.values[2] = layer;
      result.fields[2] = std::to_string(TruncateToInt32(layer));
      break;
    }
    case 3: {
      const float position = static_cast<float>(v / TRAVERSE_POSITION_SCALE);
      result.values[3] = position;
      // The slider works in hundredths: a position of 1.234 gives 123.
      result.sliderPosition = TruncateToInt32(position * 100.0f);
      result.fields[3] = FixedText(position, 3);
      break;
    }
    case 4: {
      const float speed = static_cast<float>(v / TRAVERSE_SPEED_SCALE);
      result.values[4] = speed;
      // A negative speed gives 0 and a positive one gives 1. Zero gives -1, the same value that a
      // failed read sets.
      result.traverseMotion = speed < 0.0f ? 0 : speed > 0.0f ? 1 : -1;
      result.fields[4] = FixedText(speed, 2);
      break;
    }
  }
}

void ReadLiveValues(const DriveAccess& access, ReplyBuffer& buffer, CoilRecipe& recipe,
                    PollResult& result) {
  // A stop ends the loop early, and the fields of controls not yet read keep their defaults.
  for (int control = 0; control < 5 && !Stopping(access); ++control) {
    if (buffer.Read(access, control).Ok()) {
      ShowLiveValue(control, ReplyValue(buffer.Text()), result);
    } else {
      result.fields[static_cast<std::size_t>(control)] = FIELD_ERROR_TEXT;
      if (control == 4) result.traverseMotion = -1;
    }
  }
  // The recipe takes whatever motion the result holds after the loop, including -1 after a failed
  // read.
  recipe.TraverseMotion = result.traverseMotion;
}

void WatchErrorRegister(const DriveAccess& access, ReplyBuffer& buffer, PollResult& result) {
  if (!buffer.Read(access, ERROR_DETECTED_REGISTER).Ok()) return;
  const std::int32_t code = ReplyInteger(buffer.Text());
  // A failed read, or a code of zero or below, means there is nothing to report.
  if (code <= 0) return;
  const std::string message = SyptErrorMessage(code);
  // Reset before the message is shown, so the same error is not shown twice.
  DebugLogSuspend();
  // The register is cleared with success logging suspended. The operator is then told through the
  // sink that holds the line.
  WRITE_REGISTER(access, ERROR_DETECTED_REGISTER, " 0");
  DebugLogResume();
  result.syptErrorCode = code;
  access.messages.ShowMessage(message);
}

void FollowCurrentRow(const DriveAccess& access, ReplyBuffer& buffer, CoilRecipe& recipe,
                      PollResult& result) {
  access.link.Flush();
  // Successes of the row read stay out of the log; DebugCheck still gets its outcome.
  DebugLogSuspend();
  const std::string code = CodeText(
      "0 != (result = DriveController.ReadValue(SPINDLE_ADDRESS, (const UCHAR *) "
      "SystemAdminSetup.ControlData.Register[27].Data, data, DATA_SIZE))",
      access.onWorker);
  const bool read = buffer.Read(access, CURRENT_ROW_REGISTER).Ok();
  DebugCheck(read ? 1 : 0, code, __FILE__, __LINE__);
  if (read) {
    result.currentRowRead = true;
    const std::int32_t row = LeadingInteger(buffer.Text());
    // The drive program promises a row below NumRows, or -1; anything else would index past
    // the recipe and the grid, so it is not used at all.
    const std::int32_t rows = std::min(recipe.NumRows, RECIPE_CAPACITY);
    // With NumRows 10, rows 0 to 9 and -1 are accepted, while 10 or -2 are only recorded as
    // ignored. The limit is also capped at RECIPE_CAPACITY.
    if (row < -1 || row >= rows) {
      result.ignoredCurrentRow = row;
    } else {
      recipe.CurrentRow = row;
      result.currentRow = row;
      // A row of -1 (no row running) updates CurrentRow but selects nothing in the grid.
      if (row >= 0) result.selectRow = row;
      // Rows are streamed only after an accepted row, so the queue is refilled relative to a valid
      // position.
      StreamingResult streamed = StreamRows(access, recipe);
      result.rowsDelivered = std::move(streamed.delivered);
      result.rowsMissed = std::move(streamed.missed);
    }
  }
  DebugLogResume();
}

}  // namespace

std::string SyptErrorMessage(std::int32_t code) {
  return "The Unidrive SYPT program has reported error code: " + std::to_string(code) + ".";
}

// Each step runs only if no stop has been requested. The live values are always attempted first.
PollResult PollPass(const DriveAccess& access, CoilRecipe& recipe) {
  PollResult result;
  ReplyBuffer buffer;
  ReadLiveValues(access, buffer, recipe, result);
  if (!Stopping(access)) WatchErrorRegister(access, buffer, result);
  if (!Stopping(access)) FollowCurrentRow(access, buffer, recipe, result);
  return result;
}

}  // namespace windrel
