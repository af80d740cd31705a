// Administrator access from the operator window: the logo's click series leads to the password
// and the System Admin dialog (the admin core), and what was saved is put into force on the
// panels here.
#include <QComboBox>
#include <QSlider>
#include <algorithm>

#include "CoilSetupPanel.h"
#include "KorvaneDlg.h"
#include "LiveValuesPanel.h"
#include "SystemAdminDlg.h"
#include "TouchSpin.h"

namespace windrel {

void CWinderDlg::OnLogoClicked() {
  // The administrator's own password follows for an engineer, as for anyone without logins.
  if (!operatorGate_.Allow(operators::Action::Administer)) return;
  if (adminLogin_.OnLogoClicked() != LogoOutcome::Administered) return;
  // A station that started without settings never listed its coil folder; once it is set up,
  // the operator's list shows the folder that saving and loading use.
  if (ControlsEnabled == 1 && listedCoilFolder_ != CoilFolder()) ListCoils();
}

void CWinderDlg::SetLogoClock(TickSource ticks) {
  logoTicks_ = std::move(ticks);
}

void CWinderDlg::PutSettingsInForce(SettingsInForce parts) {
  const SystemSetup& setup = SystemAdminSetup;
  if (parts.limits) {
    if ((ControlsEnabled != 0) != parts.controlsEnabled) {
      EnableControls(parts.controlsEnabled ? 1 : 0);
    }
    QSlider* slider = live_->TraverseSlider;
    slider->setRange(0, TraverseSliderMaximum(setup.TraverseMinPos, setup.TraverseMaxPos));
    slider->update();
    SetTensionRange(setup.MaxTension);
    FillCoilNumbers(setup.MaxNumCoils);
    krmdata.NumCoils = CoilNumberCount(setup.MaxNumCoils);
  }
  if (parts.names) {
    ApplyControlNames(setup.ControlData);
    SetColumnHeadings(setup.ControlData);
    DriveController.TalkDelay = static_cast<unsigned>(std::max(0, setup.ComTalkDelay));
  }
}

void CWinderDlg::SetTensionRange(std::int32_t maxTension) {
  // The whole limit: cut to 16 bits, 70000 would offer 4464 and 40000 a negative range.
  coilSetup_->TensionSpin->SetRange(0, std::max(0, maxTension));
}

std::string CWinderDlg::AdminSide::GetColumnHeading(int column) {
  return window_.GridModel.GetColumnHeading(column).toStdString();
}

int CWinderDlg::AdminSide::ShowSystemAdmin() {
  return windrel::ShowSystemAdmin(window_.SystemAdminSetup, window_.questions_, window_.journal_,
                                  &window_, [this] {
                                    if (window_.plantSettingsSaved_) window_.plantSettingsSaved_();
                                  });
}

void CWinderDlg::AdminSide::PutSettingsInForce(SettingsInForce parts) {
  window_.PutSettingsInForce(parts);
}

void CWinderDlg::AdminSide::Repaint() {
  window_.repaint();
}

}  // namespace windrel
