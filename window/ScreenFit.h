#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>
#include <vector>

namespace korvel {

// Where the window manager's frame is not known yet (before the window is first shown),
// this much is assumed around the client area: a title bar and thin borders.
inline const QMargins AssumedFrameMargins(4, 32, 4, 4);

// The window's minimum client size on a screen: its design size, but never more than
// the screen's available area leaves beside the frame, so that the whole window, its
// buttons and its status bar included, fits on the screen also at a large scale.
QSize FittedMinimumSize(QSize design, const QRect& available, const QMargins& frame);

// The normal-state bounds to open with, from stored ones: the frame's position and the
// client size. The size is raised to the minimum and reduced to the available area of
// its screen; a frame that does not lie mostly on one of the screens (at least half of it,
// its title bar included) opens centred on the primary screen instead, so the window is
// always within reach.
QRect PlacedNormalBounds(QRect stored, QSize minimum, const QMargins& frame, const std::vector<QRect>& screens,
                         const QRect& primary);

}  // namespace korvel
