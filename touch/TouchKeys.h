// The buttons of the on-screen keyboards: sized for a finger, named by their captions, and never
// taking the focus away from the field they type into.
#pragma once

#include <QFont>
#include <QPushButton>
#include <QString>

namespace windrel {

// Smallest side of a key, in pixels: about a fingertip.
inline constexpr int TOUCH_KEY_SIZE = 56;

// A key or command button captioned `caption`, with object and accessible names equal to it.
QPushButton* MakeTouchKey(const QString& caption, QWidget* parent,
                          int minimumWidth = TOUCH_KEY_SIZE);

// The fonts of the on-screen keyboards: keys and fields, and the prompt above them.
QFont TouchKeyFont(const QFont& base);
QFont TouchPromptFont(const QFont& base);

}  // namespace windrel
