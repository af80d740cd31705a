#include "TouchStyle.h"

#include <QAbstractItemView>
#include <QFont>
#include <QWidget>

#include "TouchMetrics.h"

namespace windrel::touch_style {

void ApplyTo(QWidget& window, const QString& moreRules) {
  QFont font = window.font();
  font.setPointSize(touch_metrics::POINT_SIZE);
  window.setFont(font);
  // Item views take a font of their own from the platform unless told otherwise.
  for (QWidget* view : window.findChildren<QAbstractItemView*>()) view->setFont(font);
  // Drop-down entries and scroll bars wide enough for a finger.
  window.setStyleSheet(
      QStringLiteral("QComboBox QAbstractItemView::item { min-height: %1px; }"
                     "QScrollBar:vertical { width: %2px; }"
                     "QScrollBar:horizontal { height: %2px; }"
                     "QGroupBox { font-weight: bold; }"
                     "QGroupBox QLabel, QGroupBox QLineEdit, QGroupBox QRadioButton "
                     "{ font-weight: normal; }"
                     "QPushButton { font-weight: bold; }")
          .arg(touch_metrics::DROP_DOWN_ROW_HEIGHT)
          .arg(touch_metrics::SCROLL_BAR_WIDTH) +
      moreRules);
}

QString FontSizeRule() {
  return QStringLiteral("QWidget { font-size: %1pt; }").arg(touch_metrics::POINT_SIZE);
}

}  // namespace windrel::touch_style
