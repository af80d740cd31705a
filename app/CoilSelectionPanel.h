// The coil selection group: the coil names of the coil folder, Save Coil and Delete Coil.
#pragma once

#include <QWidget>

class QComboBox;
class QPushButton;

namespace windrel {

class ControlRegistry;

class CoilSelectionPanel : public QWidget {
  Q_OBJECT

 public:
  CoilSelectionPanel(ControlRegistry& controls, QWidget* parent = nullptr);

  QComboBox* CoilList;
  QPushButton* SaveCoil;
  QPushButton* DeleteCoil;
};

}  // namespace windrel
