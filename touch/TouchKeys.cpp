#include "TouchKeys.h"

namespace windrel {

QPushButton* MakeTouchKey(const QString& caption, QWidget* parent, int minimumWidth) {
  auto* key = new QPushButton(caption, parent);
  key->setObjectName(caption);
  key->setAccessibleName(caption);
  key->setFont(TouchKeyFont(key->font()));
  key->setMinimumSize(minimumWidth, TOUCH_KEY_SIZE);
  key->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
  // The field keeps the focus, so its selection and caret stay where the operator left them.
  key->setFocusPolicy(Qt::NoFocus);
  key->setAutoDefault(false);
  return key;
}

QFont TouchKeyFont(const QFont& base) {
  QFont font = base;
  font.setPointSize(16);
  font.setBold(true);
  return font;
}

QFont TouchPromptFont(const QFont& base) {
  QFont font = base;
  font.setPointSize(14);
  return font;
}

}  // namespace windrel
