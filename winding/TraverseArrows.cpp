#include "DriveTick.h"

namespace windrel {

ArrowVisibility TraverseArrows(std::int32_t traverseMotion, bool phaseOn) {
  switch (traverseMotion) {
    case -1:  // stopped or unknown: both blink together
      return {phaseOn, phaseOn};
    case 0:  // moving toward the minimum
      return {phaseOn, false};
    case 1:  // moving toward the maximum
      return {false, phaseOn};
    default:  // the operator controls are disabled
      return {true, true};
  }
}

ArrowVisibility ArrowBlink::Tick(std::int32_t traverseMotion) {
  const ArrowVisibility shown = TraverseArrows(traverseMotion, phaseOn_);
  phaseOn_ = !phaseOn_;
  return shown;
}

}  // namespace windrel
