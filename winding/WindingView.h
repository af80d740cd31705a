// Everything the operator window shows of the winding: WindingController calls it, always on the
// window's thread (what a job on the drive thread found is posted there first). The
// window implements it over its controls; tests implement it headless.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "ButtonStates.h"
#include "DriveTick.h"
#include "MessageSink.h"
#include "StatusTexts.h"

namespace windrel {

// The live fields in the order the drive tick reads them.
enum class LiveField {
  SpindleSpeed,      // edit 1006
  SpindlePosition,   // edit 1014
  Layer,             // edit 1015
  TraversePosition,  // edit 1016
  TraverseSpeed,     // edit 1017
};

class WindingView {
 public:
  virtual ~WindingView() = default;

  // A live value in its format, or "error" when its read failed.
  virtual void ShowLiveField(LiveField field, const std::string& text) = 0;
  // The traverse slider 1025, moved with redraw.
  virtual void MoveTraverseSlider(int position) = 0;
  // The arrow pictures 1096 (left) and 1095 (right).
  virtual void ShowArrows(ArrowVisibility arrows) = 0;
  // Scrolls the grid so that `row` is wholly visible and makes it the one selected row.
  virtual void SelectGridRow(int row) = 0;
  // Enables and disables controls by the button table; the others stay as they are.
  virtual void ApplyButtons(std::span<const ButtonChange> changes) = 0;
  // Whether a control of the button table is enabled now (as set on the control itself).
  virtual bool ControlEnabled(std::string_view control) const = 0;
  // Edits 1018 and 1028.
  virtual void ShowCounters(const std::string& coilCount, const std::string& totalCoilCount) = 0;
  // Edit 1036, "Last Coil Started At:: ".
  virtual void ShowCoilStart(const std::string& text) = 0;
  // Button 1008 takes `caption`; the jog buttons 1130 and 1131 are enabled or disabled.
  virtual void ShowMode(std::string_view caption, bool jogButtonsEnabled) = 0;
  // Edit 1139 (Traverse Jog) or 1140 (Spindle Jog) under the jog button `controlId`.
  virtual void ShowJogCounter(int controlId, const std::string& text) = 0;
  // Every status field at once (Reset).
  virtual void ShowStatus(const StatusTexts& status) = 0;
  // The production counters could not be saved; the reason names the store. Not modal.
  virtual void HistoryNotSaved(const std::string& reason) = 0;
  // The modal message dialog: returns when the operator closed it.
  virtual MessageSink& Messages() = 0;
  // A modal yes/no question: true when the operator answered yes.
  virtual bool AskYesNo(const std::string& text) = 0;
};

}  // namespace windrel
