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
  if (adminLogin_.OnLogoClicked() != LogoOutcome::Administered) return;
  // A station that started without settings never listed its coil folder; once it is set up,
  // the operator's list shows the folder that saving and loading use.
  if (ControlsEnabled == 1 && listedCoilFolder_ != CoilFolder()) ListCoils();
}

void CWinderDlg::SetLogoClock(TickSource ticks) {
  logoTicks_ = std::move(ticks);
}

void CWinderDlg::SetTensionRange(std::int32_t maxTension) {
  // The whole limit: cut to 16 bits, 70000 would offer 4464 and 40000 a negative range.
  coilSetup_->TensionSpin->SetRange(0, std::max(0, maxTension));
}

std::string CWinderDlg::AdminSide::GetColumnHeading(int column) {
  return window_.GridModel.GetColumnHeading(column).toStdString();
}

int CWinderDlg::AdminSide::ShowSystemAdmin() {
  return windrel::ShowSystemAdmin(window_.SystemAdminSetup, window_.questions_, &window_);
}

bool CWinderDlg::AdminSide::ControlsEnabled() {
  return window_.ControlsEnabled != 0;
}

void CWinderDlg::AdminSide::EnableControls(int enable) {
  window_.EnableControls(enable);
}

void CWinderDlg::AdminSide::SetTraverseSliderRange(int maximum) {
  QSlider* slider = window_.live_->TraverseSlider;
  slider->setRange(0, maximum);
  slider->update();
}

void CWinderDlg::AdminSide::SetTensionRange(int maximum) {
  window_.SetTensionRange(maximum);
}

void CWinderDlg::AdminSide::SetCoilLimit(std::int32_t max_num_coils) {
  // The recipe holds no more tensions than its capacity.
  window_.krmdata.NumCoils = std::clamp(max_num_coils, 0, RECIPE_CAPACITY);
}

void CWinderDlg::AdminSide::SetCoilNumbers(const std::vector<std::string>& numbers) {
  QStringList items;
  items.reserve(static_cast<qsizetype>(numbers.size()));
  for (const std::string& number : numbers) items << QString::fromStdString(number);
  window_.ShowCoilNumbers(items);
}

void CWinderDlg::AdminSide::ApplyControlNames(const ControlDataRecord& data) {
  window_.ApplyControlNames(data);
  window_.SetColumnHeadings(data);
}

void CWinderDlg::AdminSide::SetTalkDelay(std::int32_t milliseconds) {
  window_.DriveController.TalkDelay = static_cast<unsigned>(std::max(0, milliseconds));
}

void CWinderDlg::AdminSide::Repaint() {
  window_.repaint();
}

}  // namespace windrel
