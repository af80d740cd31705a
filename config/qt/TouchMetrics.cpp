/*
 * Raises a dialog's font to at least the touch point size and leaves larger fonts unchanged.
 */
#include "TouchMetrics.h"

#include <QFont>
#include <QWidget>

namespace windrel {

void UseTouchFont(QWidget* dialog) {
  QFont font = dialog->font();
  if (font.pointSize() < TOUCH_POINT_SIZE) font.setPointSize(TOUCH_POINT_SIZE);
  dialog->setFont(font);
}

}  // namespace windrel
