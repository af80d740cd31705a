// Sizes and colours of the operator window, chosen for a finger on a 1024 x 768 touch screen.
#pragma once

#include <QColor>

class QWidget;

namespace windrel::touch_style {

inline constexpr int BUTTON_HEIGHT = 48;  // every button a finger presses
inline constexpr int FIELD_HEIGHT = 34;   // fields that show values
inline constexpr int ROW_HEIGHT = 36;     // recipe grid rows
inline constexpr int SPIN_ARROW_WIDTH = 52;
inline constexpr int JOG_WIDTH = 160;
inline constexpr int LOGO_SIZE = 96;

inline constexpr int WINDOW_WIDTH = 1024;
inline constexpr int WINDOW_HEIGHT = 738;  // 768 less a title bar
// On a larger screen the window grows up to this, so the grid shows more rows.
inline constexpr int LARGEST_WIDTH = 1280;
inline constexpr int LARGEST_HEIGHT = 960;

inline const QColor GRID_BACKGROUND{150, 150, 150};
inline const QColor GRID_TEXT_BACKGROUND{130, 140, 190};
inline const QColor LOGO_RED{178, 34, 34};

// The font and the style sheet of a window of the station; its drop-downs inherit them.
void ApplyTo(QWidget& window);

}  // namespace windrel::touch_style
