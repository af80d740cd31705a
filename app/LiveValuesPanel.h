// The spindle's and the traverse's live values, the traverse position slider and the two
// direction arrows at the slider's ends.
#pragma once

#include <QWidget>

class QLineEdit;
class QSlider;

namespace windrel {

class ArrowPicture;
class ControlRegistry;

class LiveValuesPanel : public QWidget {
  Q_OBJECT

 public:
  LiveValuesPanel(ControlRegistry& controls, QWidget* parent = nullptr);

  QLineEdit* SpindleSpeed;
  QLineEdit* SpindlePosition;
  QLineEdit* Layer;
  QLineEdit* TraversePosition;
  QLineEdit* TraverseSpeed;
  QSlider* TraverseSlider;
  ArrowPicture* LeftArrow;
  ArrowPicture* RightArrow;
};

}  // namespace windrel
