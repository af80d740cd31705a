/*
 * Builds the coil-count panel as two stacked group boxes with no outer margin. The first holds the
 * live count field beside its Reset button. The second is a history grid with the total count, the
 * time the last coil started, and the Production and Trends buttons side by side. Each widget is
 * registered with the ControlRegistry as it is made, so the window can find, enable and rename it
 * by key. The public pointers reach the same widgets directly.
 */
#include "CoilCountPanel.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ControlRegistry.h"
#include "OperatorControls.h"
#include "PanelParts.h"
#include "TouchField.h"

namespace windrel {

CoilCountPanel::CoilCountPanel(ControlRegistry& controls, QWidget* parent) : QWidget(parent) {
  auto* count = new QGroupBox(tr("Coil Count"));
  controls.Add("Coil Count Group", count, tr("Coil Count"));
  CoilCount = MakeDisplayField();
  controls.Add(controls::COIL_COUNT, CoilCount, tr("Coil Count"));
  Reset = MakeButton(controls, controls::RESET, count);
  Reset->setMinimumWidth(110);
  auto* countRow = new QHBoxLayout(count);
  countRow->addWidget(CoilCount, 1);
  countRow->addWidget(Reset);

  auto* history = new QGroupBox(tr("History"));
  controls.Add("History Group", history, tr("History"));
  auto* historyGrid = new QGridLayout(history);
  TotalCoilCount = MakeDisplayField();
  LastCoilStarted = MakeDisplayField();
  AddLabelledField(controls, *historyGrid, 0, controls::TOTAL_COIL_COUNT, tr("Total Coil Count: "),
                   TotalCoilCount);
  AddLabelledField(controls, *historyGrid, 1, controls::LAST_COIL_STARTED,
                   tr("Last Coil Started At:: "), LastCoilStarted);
  Production = MakeButton(controls, controls::PRODUCTION, history);
  Trends = MakeButton(controls, controls::TRENDS, history);
  auto* views = new QHBoxLayout;
  views->addWidget(Production, 1);
  views->addWidget(Trends, 1);
  // The two view buttons share one row that spans both grid columns, under the labelled fields in
  // rows 0 and 1, each taking half the width.
  historyGrid->addLayout(views, 2, 0, 1, 2);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(count);
  layout->addWidget(history);
}

}  // namespace windrel
