// The buttons of the on-screen keyboards: sized for a finger, named by their captions, and never
// taking the focus away from the field they type into.
#pragma once

#include <QDialog>
#include <QFont>
#include <QHBoxLayout>
#include <QPushButton>
#include <QString>

#include "TouchMetrics.h"

namespace windrel {

// A key or command button captioned `caption`, with object and accessible names equal to it.
QPushButton* MakeTouchKey(const QString& caption, QWidget* parent,
                          int minimumWidth = touch_metrics::KEY_SIZE);

// The command row below either keyboard: Clear, Backspace, Cancel and Enter. Cancel rejects
// `dialog`; Enter is its default button, so Return on a physical keyboard confirms as well.
struct TouchCommandKeys {
  QHBoxLayout* row;
  QPushButton* clear;
  QPushButton* backspace;
  QPushButton* enter;
};
TouchCommandKeys MakeTouchCommandKeys(QDialog* dialog);

// The fonts of the on-screen keyboards: keys and fields, and the prompt above them.
QFont TouchKeyFont(const QFont& base);
QFont TouchPromptFont(const QFont& base);

}  // namespace windrel
