/*
 * Two builders that make a widget, register it in the ControlRegistry under its key and, for
 * fields, place it in a grid.
 */
#include "PanelParts.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "ControlRegistry.h"
#include "OperatorControls.h"
#include "TouchMetrics.h"

namespace windrel {

void AddLabelledField(ControlRegistry& controls, QGridLayout& grid, int row,
                      std::string_view fieldKey, const QString& labelText, QLineEdit* field) {
  auto* label = new QLabel(labelText);
  label->setBuddy(field);
  // The label is registered under the field's key plus " Label", with the same text as the field.
  controls.Add(controls::LabelKey(fieldKey), label, labelText);
  controls.Add(fieldKey, field, labelText);
  grid.addWidget(label, row, 0);
  grid.addWidget(field, row, 1);
}

QPushButton* MakeButton(ControlRegistry& controls, std::string_view key, QWidget* parent) {
  // The key is also the button's text; fromUtf8 is given the size because a string_view need not
  // end in a null.
  auto* button = new QPushButton(QString::fromUtf8(key.data(), key.size()), parent);
  button->setMinimumHeight(touch_metrics::BUTTON_HEIGHT);
  // Not auto-default, so in a dialog the button never becomes the default that a Return key
  // presses.
  button->setAutoDefault(false);
  controls.Add(key, button);
  return button;
}

}  // namespace windrel
