// The coil counter with its Reset button, and the production history fields.
#pragma once

#include <QWidget>

class QLineEdit;
class QPushButton;

namespace windrel {

class ControlRegistry;

class CoilCountPanel : public QWidget {
  Q_OBJECT

 public:
  CoilCountPanel(ControlRegistry& controls, QWidget* parent = nullptr);

  QLineEdit* CoilCount;
  QPushButton* Reset;
  QLineEdit* TotalCoilCount;
  QLineEdit* LastCoilStarted;
  // Open the Production view of the journal and the Trends view of the live values.
  QPushButton* Production;
  QPushButton* Trends;
};

}  // namespace windrel
