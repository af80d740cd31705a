// Colours and the style sheet of the operator window; its sizes are in TouchMetrics.h.
#pragma once

#include <QColor>
#include <QString>

class QWidget;

namespace windrel::touch_style {

inline const QColor GRID_BACKGROUND{150, 150, 150};
inline const QColor GRID_TEXT_BACKGROUND{130, 140, 190};
inline const QColor LOGO_RED{178, 34, 34};

// The font and the style sheet of a window of the station; its drop-downs inherit them.
// `moreRules` are the window's own rules on top. A window's style sheet is set once: setting
// it again leaves its children with the font they had before the first.
void ApplyTo(QWidget& window, const QString& moreRules = {});

// A rule for ApplyTo's `moreRules` that gives every control of a dialog the touch font's size. A
// dialog opened over a window with a style sheet of its own would otherwise keep some controls
// in the desktop's smaller font, whatever font the dialog is given.
QString FontSizeRule();

}  // namespace windrel::touch_style
