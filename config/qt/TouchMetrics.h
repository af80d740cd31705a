// Sizes that keep the administrator dialogs usable by a finger on the station's screen.
#pragma once

class QWidget;

namespace windrel {

inline constexpr int TOUCH_ROW_HEIGHT = 44;
inline constexpr int TOUCH_SPACING = 10;
inline constexpr int TOUCH_BUTTON_WIDTH = 150;
inline constexpr int TOUCH_NUMBER_WIDTH = 110;
inline constexpr int TOUCH_POINT_SIZE = 12;
inline constexpr int TOUCH_SCROLL_BAR_WIDTH = 32;

// A font large enough to read at arm's length.
void UseTouchFont(QWidget* dialog);

}  // namespace windrel
