/*
 * Builds the keyboard buttons and fonts. MakeTouchKey makes finger-sized buttons that never take
 * the focus, and MakeTouchCommandKeys lays out Clear, Backspace, Cancel and Enter in one row,
 * connecting Cancel to the dialog's reject. The font helpers copy the given font and change only
 * its size and weight.
 */
#include "TouchKeys.h"

namespace windrel {

QPushButton* MakeTouchKey(const QString& caption, QWidget* parent, int minimumWidth) {
  auto* key = new QPushButton(caption, parent);
  key->setObjectName(caption);
  key->setAccessibleName(caption);
  key->setFont(TouchKeyFont(key->font()));
  key->setMinimumSize(minimumWidth, touch_metrics::KEY_SIZE);
  // The key's width can grow with the layout, while its height stays fixed at KEY_SIZE.
  key->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
  // The field keeps the focus, so its selection and caret stay where the operator left them.
  key->setFocusPolicy(Qt::NoFocus);
  // With auto-default off, only the Enter button marked default below answers Return in the
  // dialog.
  key->setAutoDefault(false);
  return key;
}

TouchCommandKeys MakeTouchCommandKeys(QDialog* dialog) {
  auto* row = new QHBoxLayout;
  row->setSpacing(6);
  // Each command button is at least twice the key size: 2 × 56 = 112 px.
  const int wide = 2 * touch_metrics::KEY_SIZE;
  QPushButton* clear = MakeTouchKey(QStringLiteral("Clear"), dialog, wide);
  QPushButton* backspace = MakeTouchKey(QStringLiteral("Backspace"), dialog, wide);
  QPushButton* cancel = MakeTouchKey(QStringLiteral("Cancel"), dialog, wide);
  QPushButton* enter = MakeTouchKey(QStringLiteral("Enter"), dialog, wide);
  enter->setDefault(true);
  for (QPushButton* button : {clear, backspace, cancel, enter}) row->addWidget(button);
  QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
  // Cancel is not returned because its only action is connected here.
  return {row, clear, backspace, enter};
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
