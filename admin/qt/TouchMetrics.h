// Sizes that keep the administrator dialogs usable by a finger on the station's screen.
#pragma once

class QPushButton;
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

// A command button of the administrator dialogs, sized for a finger and named by its caption.
// It is never the dialog's default: Enter must not close a dialog past its checks.
QPushButton* MakeTouchButton(const char* caption, QWidget* parent);

}  // namespace windrel
