/*
 * Lays out the cycle buttons, each registered by key through MakeButton, in a margin-free four-row
 * grid. Auto Mode and Home share the first row, and RUN COIL spans both columns. Cycle Start and
 * Cycle Stop share the third row, and Cycle Resume spans both columns.
 */
#include "CyclePanel.h"

#include <QGridLayout>
#include <QPushButton>

#include "ControlRegistry.h"
#include "OperatorControls.h"
#include "PanelParts.h"

namespace windrel {

CyclePanel::CyclePanel(ControlRegistry& controls, QWidget* parent) : QWidget(parent) {
  AutoMode = MakeButton(controls, controls::AUTO_MODE, this);
  Home = MakeButton(controls, controls::HOME, this);
  RunCoil = MakeButton(controls, controls::RUN_COIL, this);
  CycleStart = MakeButton(controls, controls::CYCLE_START, this);
  CycleStop = MakeButton(controls, controls::CYCLE_STOP, this);
  CycleResume = MakeButton(controls, controls::CYCLE_RESUME, this);
  // RUN COIL stands out: it hands the recipe to the drive.
  RunCoil->setStyleSheet(QStringLiteral("QPushButton:enabled { color: #8b0000; }"));

  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->addWidget(AutoMode, 0, 0);
  grid->addWidget(Home, 0, 1);
  grid->addWidget(RunCoil, 1, 0, 1, 2);
  grid->addWidget(CycleStart, 2, 0);
  grid->addWidget(CycleStop, 2, 1);
  grid->addWidget(CycleResume, 3, 0, 1, 2);
}

}  // namespace windrel
