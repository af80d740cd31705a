/*
 * Builds the live-values panel as two group boxes side by side: spindle speed and position on the
 * left, and on the right layer, traverse position and traverse speed above a row holding the
 * traverse slider between the two arrow pictures. Each group, field, label, arrow and the slider
 * is added to `controls` under its key, so other code reaches them by key as well as through the
 * public pointers.
 */
#include "LiveValuesPanel.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QSlider>

#include "ControlData.h"
#include "ControlRegistry.h"
#include "DrawnPictures.h"
#include "OperatorControls.h"
#include "PanelParts.h"
#include "TouchField.h"

namespace windrel {

LiveValuesPanel::LiveValuesPanel(ControlRegistry& controls, QWidget* parent) : QWidget(parent) {
  auto* spindle = new QGroupBox(tr("Spindle"));
  controls.Add("Spindle Group", spindle, tr("Spindle"));
  auto* spindleGrid = new QGridLayout(spindle);
  SpindleSpeed = MakeDisplayField();
  SpindlePosition = MakeDisplayField();
  // The label text comes from DEFAULT_CONTROL_NAMES by position (0 and 1 here, 2 to 4 for the
  // traverse), so that list and these keys must stay in the same order.
  AddLabelledField(controls, *spindleGrid, 0, controls::SPINDLE_SPEED, DEFAULT_CONTROL_NAMES[0],
                   SpindleSpeed);
  AddLabelledField(controls, *spindleGrid, 1, controls::SPINDLE_POSITION, DEFAULT_CONTROL_NAMES[1],
                   SpindlePosition);
  // The empty row 2 takes all spare height, which keeps the two field rows at the top of the box.
  spindleGrid->setRowStretch(2, 1);

  auto* traverse = new QGroupBox(tr("Traverse"));
  controls.Add("Traverse Group", traverse, tr("Traverse"));
  auto* traverseGrid = new QGridLayout(traverse);
  Layer = MakeDisplayField();
  TraversePosition = MakeDisplayField();
  TraverseSpeed = MakeDisplayField();
  AddLabelledField(controls, *traverseGrid, 0, controls::LAYER, DEFAULT_CONTROL_NAMES[2], Layer);
  AddLabelledField(controls, *traverseGrid, 1, controls::TRAVERSE_POSITION,
                   DEFAULT_CONTROL_NAMES[3], TraversePosition);
  AddLabelledField(controls, *traverseGrid, 2, controls::TRAVERSE_SPEED, DEFAULT_CONTROL_NAMES[4],
                   TraverseSpeed);

  LeftArrow = new ArrowPicture(ArrowDirection::Left);
  RightArrow = new ArrowPicture(ArrowDirection::Right);
  TraverseSlider = new QSlider(Qt::Horizontal);
  // With no focus the slider never receives keys, so no key can move it.
  TraverseSlider->setFocusPolicy(Qt::NoFocus);
  controls.Add(controls::LEFT_ARROW, LeftArrow, tr("Traverse Moving Left"));
  controls.Add(controls::RIGHT_ARROW, RightArrow, tr("Traverse Moving Right"));
  controls.Add(controls::TRAVERSE_SLIDER, TraverseSlider, tr("Traverse Position Slider"));
  auto* sliderRow = new QHBoxLayout;
  sliderRow->addWidget(LeftArrow);
  sliderRow->addWidget(TraverseSlider, 1);
  sliderRow->addWidget(RightArrow);
  // Row 3, spanning both columns, so the slider row lies under the labels and the fields alike.
  traverseGrid->addLayout(sliderRow, 3, 0, 1, 2);

  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // Stretch factors 2 and 3: of any spare width, the spindle box gets two fifths and the traverse
  // box three.
  layout->addWidget(spindle, 2);
  layout->addWidget(traverse, 3);
}

}  // namespace windrel
