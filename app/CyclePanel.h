// The buttons that command the drive program: the mode, RUN COIL, the cycle and Home.
#pragma once

#include <QWidget>

class QPushButton;

namespace windrel {

class ControlRegistry;

class CyclePanel : public QWidget {
  Q_OBJECT

 public:
  CyclePanel(ControlRegistry& controls, QWidget* parent = nullptr);

  QPushButton* AutoMode;
  QPushButton* RunCoil;
  QPushButton* CycleStart;
  QPushButton* CycleStop;
  QPushButton* CycleResume;
  QPushButton* Home;
};

}  // namespace windrel
