/*
 * Shared helpers for the administrator dialogs: they raise the font size, build finger-sized
 * buttons that are not auto-default, and set object and accessible names from trimmed labels.
 */
#include "AdminDialogParts.h"

#include <QFont>
#include <QPushButton>
#include <QWidget>

#include "TouchMetrics.h"

namespace windrel {

void UseTouchFont(QWidget* dialog) {
  QFont font = dialog->font();
  // Only raises the size; a font already larger is kept.
  if (font.pointSize() < touch_metrics::ADMIN_POINT_SIZE) {
    font.setPointSize(touch_metrics::ADMIN_POINT_SIZE);
  }
  dialog->setFont(font);
}

QPushButton* MakeTouchButton(const char* caption, QWidget* parent) {
  auto* button = new QPushButton(QString::fromUtf8(caption), parent);
  NameControl(button, button->text());
  button->setMinimumHeight(touch_metrics::ADMIN_ROW_HEIGHT);
  button->setMinimumWidth(touch_metrics::ADMIN_BUTTON_WIDTH);
  button->setAutoDefault(false);
  return button;
}

void NameControl(QWidget* control, const QString& label) {
  // Trimmed, so a label's trailing spaces do not become part of the name.
  const QString name = label.trimmed();
  control->setObjectName(name);
  control->setAccessibleName(name);
}

}  // namespace windrel
