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
  // Opens the Production view of the journal.
  QPushButton* Production;
};

}  // namespace windrel
