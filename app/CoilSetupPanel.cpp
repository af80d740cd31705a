/*
 * Builds the coil set-up group in three bands. The recipe grid is on top at full width. Below it
 * is a row with Add Row, Delete Row, the two direction radio buttons and Set Direction. At the
 * bottom is a grid with the layers and home-position fields on the left and the coil-number choice
 * and tension field on the right. Each widget and each label is registered with the
 * ControlRegistry as it is made, so the window enables and renames them by key.
 */
#include "CoilSetupPanel.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "ControlData.h"
#include "ControlRegistry.h"
#include "OperatorControls.h"
#include "PanelParts.h"
#include "RecipeGridView.h"
#include "TouchField.h"
#include "TouchMetrics.h"
#include "TouchSpin.h"

namespace windrel {

CoilSetupPanel::CoilSetupPanel(ControlRegistry& controls, QWidget* parent) : QWidget(parent) {
  auto* group = new QGroupBox(tr("Coil Setup"));
  controls.Add("Coil Setup Group", group, tr("Coil Setup"));

  Grid = new RecipeGridView;
  controls.Add(controls::RECIPE_GRID, Grid);
  AddRow = MakeButton(controls, controls::ADD_ROW, group);
  DeleteRow = MakeButton(controls, controls::DELETE_ROW, group);
  AddRow->setMinimumWidth(120);
  DeleteRow->setMinimumWidth(120);

  NumberOfLayers = new TouchField;
  HomePosition = new TouchField;
  auto* fields = new QGridLayout;
  // These two field captions are taken from DEFAULT_CONTROL_NAMES, not from tr() text like the
  // other labels.
  AddLabelledField(controls, *fields, 0, controls::NUMBER_OF_LAYERS, DEFAULT_CONTROL_NAMES[10],
                   NumberOfLayers);
  AddLabelledField(controls, *fields, 1, controls::HOME_POSITION, DEFAULT_CONTROL_NAMES[11],
                   HomePosition);

  auto* coilLabel = new QLabel(tr("Coil #"));
  CoilNumber = new QComboBox;
  CoilNumber->setMinimumHeight(touch_metrics::BUTTON_HEIGHT - 8);
  CoilNumber->setMinimumWidth(80);
  coilLabel->setBuddy(CoilNumber);
  controls.Add(controls::LabelKey(controls::COIL_NUMBER), coilLabel, tr("Coil #"));
  controls.Add(controls::COIL_NUMBER, CoilNumber, tr("Coil #"));

  auto* tensionLabel = new QLabel(tr("Tension (PSI):"));
  Tension = new QLineEdit;
  // Read-only, so the tension cannot be typed in. The TouchSpin built on this field sits beside it
  // in the same row.
  Tension->setReadOnly(true);
  Tension->setMinimumHeight(touch_metrics::FIELD_HEIGHT);
  Tension->setMaximumWidth(90);
  tensionLabel->setBuddy(Tension);
  TensionSpin = new TouchSpin(Tension);
  controls.Add(controls::LabelKey(controls::TENSION), tensionLabel, tr("Tension (PSI):"));
  controls.Add(controls::TENSION, Tension, tr("Tension (PSI):"));
  controls.Add(controls::TENSION_SPIN, TensionSpin, tr("Tension Arrows"));
  // The coil number and tension take grid columns 2–3 beside the layers and home fields in columns
  // 0–1. Their labels are aligned right against the controls.
  fields->addWidget(coilLabel, 0, 2, Qt::AlignRight);
  fields->addWidget(CoilNumber, 0, 3);
  fields->addWidget(tensionLabel, 1, 2, Qt::AlignRight);
  auto* tensionRow = new QHBoxLayout;
  tensionRow->addWidget(Tension);
  tensionRow->addWidget(TensionSpin);
  fields->addLayout(tensionRow, 1, 3);
  // Only column 1, the layers and home-position fields, takes the spare width.
  fields->setColumnStretch(1, 1);

  // The radio captions are the TOP_COMING and TOP_GOING keys themselves. fromUtf8 with one
  // argument reads data() up to a terminating null, so these keys must end in one.
  TopComing = new QRadioButton(QString::fromUtf8(controls::TOP_COMING.data()));
  TopGoing = new QRadioButton(QString::fromUtf8(controls::TOP_GOING.data()));
  TopComing->setMinimumHeight(touch_metrics::BUTTON_HEIGHT - 8);
  TopGoing->setMinimumHeight(touch_metrics::BUTTON_HEIGHT - 8);
  // Registered with no accessible text, so Add makes the key itself their accessible name.
  controls.Add(controls::TOP_COMING, TopComing);
  controls.Add(controls::TOP_GOING, TopGoing);
  SetDirection = MakeButton(controls, controls::SET_DIRECTION, group);

  // Row buttons under the grid, so that the grid has the group's whole width for its columns.
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(AddRow);
  buttons->addWidget(DeleteRow);
  buttons->addStretch(1);
  buttons->addWidget(TopComing);
  buttons->addWidget(TopGoing);
  buttons->addWidget(SetDirection);

  auto* layout = new QVBoxLayout(group);
  layout->addWidget(Grid, 1);
  layout->addLayout(buttons);
  // The fields go below the button row, after the grid.
  layout->addLayout(fields);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(group);
}

}  // namespace windrel
