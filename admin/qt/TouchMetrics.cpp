/*
 * Puts the touch sizes into effect for the administrator dialogs: a minimum font size and a
 * finger-sized command button named by its caption.
 */
#include "TouchMetrics.h"

#include <QFont>
#include <QPushButton>
#include <QWidget>

#include "TouchField.h"

namespace windrel {

void UseTouchFont(QWidget* dialog) {
  QFont font = dialog->font();
  // The font is only ever raised: a size of 10 becomes TOUCH_POINT_SIZE, while a size of 14 stays
  // 14.
  if (font.pointSize() < TOUCH_POINT_SIZE) font.setPointSize(TOUCH_POINT_SIZE);
  dialog->setFont(font);
}

QPushButton* MakeTouchButton(const char* caption, QWidget* parent) {
  auto* button = new QPushButton(QString::fromUtf8(caption), parent);
  NameControl(button, button->text());
  button->setMinimumHeight(TOUCH_ROW_HEIGHT);
  button->setMinimumWidth(TOUCH_BUTTON_WIDTH);
  button->setAutoDefault(false);
  return button;
}

}  // namespace windrel
