// Small builders the panels share: a labelled value field and a touch-sized button, each
// registered under its key.
#pragma once

#include <QString>
#include <string_view>

class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace windrel {

class ControlRegistry;

// A label and a field in row `row` of `grid`; the label is the field's buddy, so the field's
// accessible name follows the label's text.
void AddLabelledField(ControlRegistry& controls, QGridLayout& grid, int row,
                      std::string_view fieldKey, const QString& labelText, QLineEdit* field);

QPushButton* MakeButton(ControlRegistry& controls, std::string_view key, QWidget* parent);

}  // namespace windrel
