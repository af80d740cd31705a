// The two jog groups: a counter for the operator's reference above each press-and-hold button.
#pragma once

#include <QWidget>

#include "Jogging.h"

class QGroupBox;
class QLineEdit;

namespace windrel {

class CJogSpinButton;
class ControlRegistry;

class JogPanel : public QWidget {
  Q_OBJECT

 public:
  JogPanel(ControlRegistry& controls, QWidget* parent = nullptr);

  QLineEdit* TraverseJogCount;
  QLineEdit* SpindleJogCount;
  CJogSpinButton* TraverseJog;
  CJogSpinButton* SpindleJog;
};

}  // namespace windrel
