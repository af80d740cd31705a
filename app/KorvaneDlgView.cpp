// What the winding controller shows in the operator window: the live fields, the slider and the
// arrows, the grid's current row, the buttons of the state table, the counters, the start time,
// the mode, the jog counters, and the drive link's state line. Every function here runs on the
// window's thread: the controller posts what its workers found before it calls them.
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QThread>

#include "CJogSpinButton.h"
#include "CoilCountPanel.h"
#include "CoilSetupPanel.h"
#include "CyclePanel.h"
#include "DrawnPictures.h"
#include "JogPanel.h"
#include "KorvaneDlg.h"
#include "LinkHealth.h"
#include "LiveValuesPanel.h"
#include "OperatorControls.h"
#include "OperatorQuestions.h"
#include "RecipeGridView.h"
#include "TouchField.h"

namespace windrel {

namespace {

QString Text(const std::string& text) {
  return QString::fromStdString(text);
}

}  // namespace

void CWinderDlg::ShowLiveField(LiveField field, const std::string& text) {
  QLineEdit* edits[] = {live_->SpindleSpeed, live_->SpindlePosition, live_->Layer,
                        live_->TraversePosition, live_->TraverseSpeed};
  const auto index = static_cast<std::size_t>(field);
  if (index < std::size(edits)) edits[index]->setText(Text(text));
}

void CWinderDlg::MoveTraverseSlider(int position) {
  live_->TraverseSlider->setValue(position);
  live_->TraverseSlider->update();
}

void CWinderDlg::ShowArrows(ArrowVisibility arrows) {
  live_->LeftArrow->SetShown(arrows.left);
  live_->RightArrow->SetShown(arrows.right);
}

void CWinderDlg::SelectGridRow(int row) {
  // The grid may hold fewer rows than the recipe the drive winds, if the operator edited it.
  if (row < 0 || row >= Grid.RowCount()) return;
  Grid.SelectRow(row);
  coilSetup_->Grid->ShowRow(row);
}

void CWinderDlg::ApplyButtons(std::span<const ButtonChange> changes) {
  ApplyControlStates(changes);
}

bool CWinderDlg::ControlEnabled(std::string_view control) const {
  const QWidget* widget = controls_.Find(control);
  // The control's own setting: a group disabled around it does not change what it was set to.
  return widget != nullptr && !widget->testAttribute(Qt::WA_ForceDisabled);
}

void CWinderDlg::ShowCounters(const std::string& coilCount, const std::string& totalCoilCount) {
  counts_->CoilCount->setText(Text(coilCount));
  counts_->TotalCoilCount->setText(Text(totalCoilCount));
}

void CWinderDlg::ShowCoilStart(const std::string& text) {
  counts_->LastCoilStarted->setText(Text(text));
}

void CWinderDlg::ShowMode(std::string_view caption, bool jogButtonsEnabled) {
  controls_.SetText(controls::AUTO_MODE,
                    QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size())));
  jog_->TraverseJog->setEnabled(jogButtonsEnabled);
  jog_->SpindleJog->setEnabled(jogButtonsEnabled);
}

void CWinderDlg::ShowJogCounter(int controlId, const std::string& text) {
  if (controlId == TRAVERSE_JOG_ID) jog_->TraverseJogCount->setText(Text(text));
  if (controlId == SPINDLE_JOG_ID) jog_->SpindleJogCount->setText(Text(text));
}

void CWinderDlg::ShowStatus(const StatusTexts& texts) {
  live_->SpindleSpeed->setText(Text(texts.SpindleSpeed));
  live_->SpindlePosition->setText(Text(texts.SpindlePosition));
  counts_->CoilCount->setText(Text(texts.CoilCount));
  live_->Layer->setText(Text(texts.Layer));
  live_->TraversePosition->setText(Text(texts.TraversePosition));
  live_->TraverseSpeed->setText(Text(texts.TraverseSpeed));
  counts_->TotalCoilCount->setText(Text(texts.TotalCoilCount));
  counts_->LastCoilStarted->setText(Text(texts.LastCoilStarted));
  coilSetup_->NumberOfLayers->setText(Text(texts.NumberOfLayers));
  coilSetup_->HomePosition->setText(Text(texts.HomePosition));
}

void CWinderDlg::HistoryNotSaved(const std::string& reason) {
  // Told once the current handler or update is over, so the drive tick is not held by it.
  const std::string text = "The coil counters could not be saved: " + reason;
  QMetaObject::invokeMethod(
      this, [this, text] { ShowMessage(text); }, Qt::QueuedConnection);
}

bool CWinderDlg::AskYesNo(const std::string& text) {
  return questions_.AskYesNo(text, WINDOW_TITLE);
}

void CWinderDlg::ShowLinkStatus() {
  const LinkHealth health = StationLink.Health();
  // While a message holds the drive's exchanges the link is idle, not well: the live values
  // stand still until the operator closes it.
  const bool waiting = winding_.WaitingForOperator();
  const bool trouble =
      waiting || (health.state != LinkState::Connected && health.state != LinkState::Unknown);
  const QString text =
      waiting ? Text(std::string(WAITING_FOR_OPERATOR_TEXT)) : Text(LinkStatusText(health));
  linkStatus_->setText(text);
  // A long reason may not fit the line; touching it shows the whole text.
  linkStatus_->setToolTip(text);
  if (linkStatus_->property("trouble").toBool() != trouble) {
    linkStatus_->setProperty("trouble", trouble);
    linkStatus_->setStyleSheet(trouble ? QStringLiteral("color: #b00000;") : QString());
  }
}

void CWinderDlg::ShowPlantStatus(const plant::PlantLinkState& state) {
  const bool trouble = state.Trouble();
  const QString text = Text(plant::PlantLinkStatusText(state));
  plantStatus_->setText(text);
  plantStatus_->setToolTip(text);
  plantStatus_->setAccessibleName(text);
  if (plantStatus_->property("trouble").toBool() != trouble) {
    plantStatus_->setProperty("trouble", trouble);
    plantStatus_->setStyleSheet(trouble ? QStringLiteral("color: #b00000;") : QString());
  }
}

}  // namespace windrel
