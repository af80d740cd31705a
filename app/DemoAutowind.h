// For the demo's pictures only: with WINDREL_DEMO_AUTOWIND naming a coil of the coil folder,
// the running window chooses that coil and presses Set Direction, RUN COIL and Cycle Start
// itself, a second apart, through the same controls the operator touches. Without the
// variable nothing happens: at a machine the operator presses the buttons.
#pragma once

namespace windrel {

class CWinderDlg;

inline constexpr const char* DEMO_AUTOWIND_VARIABLE = "WINDREL_DEMO_AUTOWIND";

// Call before the window's run; the presses follow from its event loop.
void ScheduleDemoAutowind(CWinderDlg& window);

}  // namespace windrel
