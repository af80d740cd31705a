// The sizes, in pixels, that let a finger work every screen of the station on its 1024 x 768
// touch screen. The screens keep measures of their own: the operator window fits about forty
// controls on one screen, the on-screen keyboards have the screen to themselves, and the
// administrator's dialogs are short forms with rows of one height.
#pragma once

namespace windrel::touch_metrics {

// The operator window.
inline constexpr int BUTTON_HEIGHT = 48;  // every button a finger presses
inline constexpr int FIELD_HEIGHT = 34;   // fields that show values
inline constexpr int FIELD_WIDTH = 100;
inline constexpr int ROW_HEIGHT = 36;  // recipe grid rows
inline constexpr int SPIN_ARROW_WIDTH = 52;
inline constexpr int JOG_WIDTH = 160;
inline constexpr int LOGO_SIZE = 96;
inline constexpr int POINT_SIZE = 11;
inline constexpr int DROP_DOWN_ROW_HEIGHT = 40;
inline constexpr int SCROLL_BAR_WIDTH = 28;

inline constexpr int WINDOW_WIDTH = 1024;
inline constexpr int WINDOW_HEIGHT = 738;  // 768 less a title bar
// On a larger screen the window grows up to this, so the grid shows more rows.
inline constexpr int LARGEST_WIDTH = 1280;
inline constexpr int LARGEST_HEIGHT = 960;

// The touch keyboard and the touch coil setup: the smallest side of a key, about a fingertip.
inline constexpr int KEY_SIZE = 56;

// The System Admin and Control Customization dialogs.
inline constexpr int ADMIN_ROW_HEIGHT = 44;  // fields, buttons and switches alike
inline constexpr int ADMIN_SPACING = 10;
inline constexpr int ADMIN_BUTTON_WIDTH = 150;
inline constexpr int ADMIN_NUMBER_WIDTH = 110;
inline constexpr int ADMIN_POINT_SIZE = 12;
inline constexpr int ADMIN_SCROLL_BAR_WIDTH = 32;

}  // namespace windrel::touch_metrics
