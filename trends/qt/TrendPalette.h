// The chart's colours: dark strokes on white for contrast in a bright hall, one hue per lane so
// that a lane reads at a glance, and the marks (row changes, the tapped time) apart from all.
#pragma once

#include <QColor>

namespace windrel::trends {

inline const QColor BACKGROUND_COLOR{255, 255, 255};
inline const QColor TEXT_COLOR{0, 0, 0};
inline const QColor GRID_COLOR{214, 214, 214};
inline const QColor FRAME_COLOR{96, 96, 96};
inline const QColor ROW_CHANGE_COLOR{150, 150, 150};
inline const QColor CURSOR_COLOR{200, 0, 0};
inline const QColor SPINDLE_SPEED_COLOR{0, 70, 160};
inline const QColor TRAVERSE_POSITION_COLOR{0, 110, 50};
inline const QColor LAYER_COLOR{120, 40, 130};

}  // namespace windrel::trends
