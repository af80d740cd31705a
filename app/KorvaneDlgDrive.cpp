// Where the winding controller meets the operator window: the start-up transfer, the drive
// tick, the commands to the drive program and jogging. The controller does the exchanges,
// inline or on its workers, and shows what they found through the window's view functions.
#include <QLineEdit>
#include <QThread>
#include <chrono>
#include <thread>

#include "CAboutDlg.h"
#include "CoilSetupPanel.h"
#include "KorvaneDlg.h"
#include "TouchField.h"

namespace windrel {

namespace {

// A jog press or release holds the window this long, so that the jog bit's write is under way
// before the spin button repeats.
constexpr std::chrono::milliseconds JOG_PAUSE{80};

}  // namespace

// Puts the drive program's registers into a known state once per run, when the associations
// are loaded. With the drive thread, its first job opens the port and makes the transfer while
// the window comes up; inline the port was opened earlier, in the window's own order.
void CWinderDlg::StartupTransfer() {
  if (SystemAdminSetup.MultithreadState != 0) {
    winding_.StartLine([this] { OpenPort(); });
  } else {
    winding_.StartLine([] {});
  }
}

// DRIVE_TIMER_ID: live values, row streaming, program pulse and coil completion.
void CWinderDlg::DriveTick() {
  winding_.OnDriveTimer();
}

// RUN COIL hands the recipe on the screen to the drive program; its coil is on record under the
// name of the recipe last loaded or saved.
void CWinderDlg::OnRunCoil() {
  winding_.OnRunCoil(coilSetup_->NumberOfLayers->text().toStdString(),
                     coilSetup_->HomePosition->text().toStdString(), shownCoil_);
}

void CWinderDlg::OnCycleStart() {
  winding_.OnCycleStart();
}
void CWinderDlg::OnCycleStop() {
  winding_.OnCycleStop();
}
void CWinderDlg::OnCycleResume() {
  winding_.OnCycleResume();
}
void CWinderDlg::OnAutoManual() {
  winding_.OnAutoManual();
}
void CWinderDlg::OnHome() {
  winding_.OnHome();
}
void CWinderDlg::OnReset() {
  winding_.OnReset();
}

// A press writes the jog bit of its half, the release clears the same bit, and each step of
// the held button moves the jog counter within the traverse limits.
void CWinderDlg::OnJogPressed(int controlId, int direction) {
  winding_.JogPressInDirection(controlId, direction);
  std::this_thread::sleep_for(JOG_PAUSE);
}
void CWinderDlg::OnJogReleased(int controlId, int) {
  winding_.JogRelease(controlId);
  std::this_thread::sleep_for(JOG_PAUSE);
}
void CWinderDlg::OnJogStepped(int controlId, int direction) {
  // A step to the right (forward) counts up, as the spin button's negative delta does.
  winding_.JogDelta(controlId, -direction);
}

void CWinderDlg::OnAbout() {
  CAboutDlg about(this);
  about.exec();
}

}  // namespace windrel
