/*
 * Builds the coil-selection row inside one margin-free group box: a label, the coil combo box
 * taking the spare width, and fixed-width Save Coil and Delete Coil buttons. Each widget is
 * registered with the ControlRegistry by key. The label is stored under LabelKey(COIL_LIST), so
 * SetText on that key also renames the combo box it buddies for assistive tools.
 */
#include "CoilSelectionPanel.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "ControlRegistry.h"
#include "OperatorControls.h"
#include "PanelParts.h"
#include "TouchMetrics.h"

namespace windrel {

CoilSelectionPanel::CoilSelectionPanel(ControlRegistry& controls, QWidget* parent)
    : QWidget(parent) {
  auto* group = new QGroupBox(tr("Coil Selection"));
  controls.Add("Coil Selection Group", group, tr("Coil Selection"));
  auto* label = new QLabel(tr("Select Coil To Run"));
  CoilList = new QComboBox;
  CoilList->setMinimumHeight(touch_metrics::BUTTON_HEIGHT - 8);
  // The open list shows at most ten coils at a time and scrolls beyond that.
  CoilList->setMaxVisibleItems(10);
  label->setBuddy(CoilList);
  controls.Add(controls::LabelKey(controls::COIL_LIST), label);
  controls.Add(controls::COIL_LIST, CoilList);
  SaveCoil = MakeButton(controls, controls::SAVE_COIL, group);
  DeleteCoil = MakeButton(controls, controls::DELETE_COIL, group);
  SaveCoil->setMinimumWidth(130);
  DeleteCoil->setMinimumWidth(130);

  auto* row = new QHBoxLayout(group);
  row->addWidget(label);
  row->addWidget(CoilList, 1);
  row->addWidget(SaveCoil);
  row->addWidget(DeleteCoil);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(group);
}

}  // namespace windrel
