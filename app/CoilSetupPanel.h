// The coil set-up group: the recipe grid with Add Row and Delete Row, the layers and home
// position fields, the tension per coil number and the winding direction.
#pragma once

#include <QWidget>

class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace windrel {

class ControlRegistry;
class RecipeGridView;
class TouchField;
class TouchSpin;

class CoilSetupPanel : public QWidget {
  Q_OBJECT

 public:
  CoilSetupPanel(ControlRegistry& controls, QWidget* parent = nullptr);

  RecipeGridView* Grid;
  QPushButton* AddRow;
  QPushButton* DeleteRow;
  TouchField* NumberOfLayers;
  TouchField* HomePosition;
  QComboBox* CoilNumber;
  QLineEdit* Tension;
  TouchSpin* TensionSpin;
  QRadioButton* TopComing;
  QRadioButton* TopGoing;
  QPushButton* SetDirection;
};

}  // namespace windrel
