#include "window/ScreenFit.h"

#include <algorithm>
#include <cstdint>

namespace korvel {

namespace {

// Stored sizes are any 32-bit numbers; this bound keeps every sum below in range.
constexpr int LargestSize = 1 << 20;

std::int64_t Area(const QRect& rect)
{
    return rect.isEmpty() ? 0 : std::int64_t{rect.width()} * rect.height();
}

QRect FrameOf(QPoint position, QSize client, const QMargins& frame)
{
    return QRect(position, client.grownBy(frame));
}

QSize ReducedTo(QSize client, QSize minimum, const QRect& available, const QMargins& frame)
{
    const QSize room = available.size().shrunkBy(frame);
    return QSize(std::max(std::min(client.width(), room.width()), minimum.width()),
                 std::max(std::min(client.height(), room.height()), minimum.height()));
}

// At least half of the frame on the screen, and the middle of its top edge, where the
// title bar is grabbed, as well.
bool MostlyOn(const QRect& frame, const QRect& screen)
{
    const QPoint titleBar(frame.center().x(), frame.top());
    return 2 * Area(frame.intersected(screen)) >= Area(frame) && screen.contains(titleBar);
}

}  // namespace

QSize FittedMinimumSize(QSize design, const QRect& available, const QMargins& frame)
{
    return ReducedTo(design, QSize(1, 1), available, frame);
}

QRect PlacedNormalBounds(QRect stored, QSize minimum, const QMargins& frame, const std::vector<QRect>& screens,
                         const QRect& primary)
{
    const QPoint position(std::clamp(stored.x(), -LargestSize, LargestSize),
                          std::clamp(stored.y(), -LargestSize, LargestSize));
    const QSize wanted(std::clamp(stored.width(), 0, LargestSize), std::clamp(stored.height(), 0, LargestSize));

    // The size as it would be on the screen that holds the frame's corner.
    const auto corner = std::find_if(screens.begin(), screens.end(),
                                     [&](const QRect& screen) { return screen.contains(position); });
    const QRect home = corner != screens.end() ? *corner : primary;
    const QSize client = ReducedTo(wanted, minimum, home, frame);
    for (const QRect& screen : screens)
        if (MostlyOn(FrameOf(position, client, frame), screen))
            return QRect(position, client);

    const QSize centred = ReducedTo(wanted, minimum, primary, frame);
    const QSize outer = centred.grownBy(frame);
    return QRect(primary.x() + (primary.width() - outer.width()) / 2,
                 primary.y() + (primary.height() - outer.height()) / 2, centred.width(), centred.height());
}

}  // namespace korvel
