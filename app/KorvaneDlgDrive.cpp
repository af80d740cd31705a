// Where the winding core meets the operator window: the start-up transfer, the drive tick, the
// commands to the drive program and jogging. Each handler is connected to its control; until
// its core is in place it does nothing, and the controls it would act on stay as the state
// tables leave them (RUN COIL, the cycle buttons and the jog buttons are never enabled without
// it).
#include "KorvaneDlg.h"

#include "CAboutDlg.h"

namespace windrel {

// Puts the drive program's registers into a known state once per run, when the associations
// are loaded. The winding core's transfer is called from here.
void CWinderDlg::StartupTransfer() {}

// DRIVE_TIMER_ID: live values, row streaming, program pulse and coil completion, when the
// associations are loaded. The winding core's drive tick is called from here.
void CWinderDlg::DriveTick() {}

// RUN COIL hands the recipe on the screen to the drive program (winding core).
void CWinderDlg::OnRunCoil() {}

// The cycle and mode commands and Home write their control's register (winding core), and
// move the buttons by the state tables of the winding core.
void CWinderDlg::OnCycleStart() {}
void CWinderDlg::OnCycleStop() {}
void CWinderDlg::OnCycleResume() {}
void CWinderDlg::OnAutoManual() {}
void CWinderDlg::OnHome() {}

// Jogging (winding core): a press writes the jog bit of its direction, the release clears it,
// and each step moves the jog counter within the traverse limits.
void CWinderDlg::OnJogPressed(int, int) {}
void CWinderDlg::OnJogReleased(int, int) {}
void CWinderDlg::OnJogStepped(int, int) {}

void CWinderDlg::OnAbout() {
  CAboutDlg about(this);
  about.exec();
}

}  // namespace windrel
