// The two jog groups: a counter for the operator's reference above each press-and-hold button.
#pragma once

#include <QWidget>

class QGroupBox;
class QLineEdit;

namespace windrel {

class CJogSpinButton;
class ControlRegistry;

// Control ids of the two jog buttons, which the drive parameters they jog are chosen by.
inline constexpr int TRAVERSE_JOG_ID = 1130;
inline constexpr int SPINDLE_JOG_ID = 1131;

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
