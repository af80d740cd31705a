#include "TouchStyle.h"

#include <QAbstractItemView>
#include <QFont>
#include <QWidget>

namespace windrel::touch_style {

void ApplyTo(QWidget& window) {
  QFont font = window.font();
  font.setPointSize(11);
  window.setFont(font);
  // Item views take a font of their own from the platform unless told otherwise.
  for (QWidget* view : window.findChildren<QAbstractItemView*>()) view->setFont(font);
  // Drop-down entries and scroll bars wide enough for a finger.
  window.setStyleSheet(QStringLiteral(
      "QComboBox QAbstractItemView::item { min-height: 40px; }"
      "QScrollBar:vertical { width: 28px; }"
      "QScrollBar:horizontal { height: 28px; }"
      "QGroupBox { font-weight: bold; }"
      "QGroupBox QLabel, QGroupBox QLineEdit, QGroupBox QRadioButton { font-weight: normal; }"
      "QPushButton { font-weight: bold; }"));
}

}  // namespace windrel::touch_style
